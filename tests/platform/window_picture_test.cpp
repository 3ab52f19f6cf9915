// The window around the picture: its opening size, the keys that belong to the window, and
// a renderer that loses its textures.
#include "kit_fixture.h"

#include "platform/kit.h"
#include "platform/sdl/sdl_kit.h"
#include "platform/desktop/picture_fit.h"

#include <SDL_image.h>

namespace {

TEST(WindowStartScale, LargestWholeMultipleThatFitsWithATitleBar)
{
    const struct {
        int width;
        int height;
        int scale;
    } cases[] = {
        {1920, 1080, 2}, // 1280 x 960
        {1920, 1040, 2}, // a task bar below
        {1024, 768, 1},  {1280, 1024, 2}, {1280, 1000, 1}, // no room for a title bar above 960
        {2560, 1440, 2}, {3840, 2160, 4}, {3840, 2100, 4}, {800, 600, 1},
        {640, 480, 1},   {320, 200, 1},   // never below 1x
        {5120, 1080, 2}, // as tall as it fits, however wide
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureFit_StartScale(c.width, c.height), c.scale) << c.width << " x " << c.height;
    }
}

TEST(PictureFit, SmallScreensGetTheWholePictureScaledDown)
{
    // Each row: a usable area, the window's opening and smallest sizes on it.
    const struct {
        int width;
        int height;
        PictureSize opening;
        PictureSize smallest;
    } cases[] = {
        {1920, 1080, {1280, 960}, {640, 480}},
        {1024, 768, {640, 480}, {640, 480}},
        {640, 480, {640, 480}, {640, 480}},
        {480, 320, {480, 320}, {480, 320}}, // a handheld
        {320, 240, {320, 240}, {320, 240}},
        {800, 400, {640, 400}, {640, 400}}, // short only
        {600, 1024, {600, 480}, {600, 480}}, // narrow only (a portrait screen)
        {0, 0, {640, 480}, {640, 480}},      // a screen that tells nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const PictureSize opening = PictureFit_OpeningSize(c.width, c.height);
        EXPECT_EQ(opening.width, c.opening.width);
        EXPECT_EQ(opening.height, c.opening.height);
        const PictureSize smallest = PictureFit_MinimumSize(c.width, c.height);
        EXPECT_EQ(smallest.width, c.smallest.width);
        EXPECT_EQ(smallest.height, c.smallest.height);
    }
    EXPECT_FALSE(PictureFit_BelowOne(640, 480));
    EXPECT_TRUE(PictureFit_BelowOne(639, 480));
    EXPECT_TRUE(PictureFit_BelowOne(640, 479));
}

using PictureFitTest = KitTest;

// The renderer follows the window across 1x: whole multiples and sharp pixels at 1x and
// above, a smooth fit below, the whole picture centred either way.
TEST_F(PictureFitTest, RendererFollowsTheWindowAcrossOneX)
{
    const struct {
        int width;
        int height;
        float scale;
        bool whole;
        SDL_Rect viewport; // in the picture's own units
    } steps[] = {
        {640, 480, 1.0f, true, {0, 0, 640, 480}},
        {480, 320, 320.0f / 480.0f, false, {0, 0, 640, 480}},
        {320, 240, 0.5f, false, {0, 0, 640, 480}},
        {1280, 960, 2.0f, true, {0, 0, 640, 480}},
        {600, 600, 600.0f / 640.0f, false, {0, 0, 640, 480}},
        {1300, 1000, 2.0f, true, {0, 0, 640, 480}},
    };
    // As on a screen of 320 x 240.
    SDL_SetWindowMinimumSize(SdlKit_Window, 320, 240);
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.width << " x " << step.height);
        SDL_SetWindowSize(SdlKit_Window, step.width, step.height);
        ASSERT_EQ(Kit_Pump(), 0);
        int width = 0;
        int height = 0;
        ASSERT_EQ(SDL_GetRendererOutputSize(SdlKit_Renderer, &width, &height), 0);
        ASSERT_EQ(width, step.width) << "the dummy driver resized";
        float sx = 0;
        float sy = 0;
        SDL_RenderGetScale(SdlKit_Renderer, &sx, &sy);
        EXPECT_FLOAT_EQ(sx, step.scale);
        EXPECT_FLOAT_EQ(sy, step.scale);
        EXPECT_EQ(SDL_RenderGetIntegerScale(SdlKit_Renderer) == SDL_TRUE, step.whole);
        EXPECT_EQ(SdlKit_TextureScale(), step.whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_Rect viewport;
        SDL_RenderGetViewport(SdlKit_Renderer, &viewport);
        // The picture is all there: SDL keeps the viewport at the whole picture (give or
        // take its rounding of a fractional scale), never cutting it to what fits at 1x.
        EXPECT_NEAR(viewport.w, step.viewport.w, 2);
        EXPECT_NEAR(viewport.h, step.viewport.h, 2);
    }
}

using WindowKeysTest = KitTest;

TEST_F(WindowKeysTest, FullscreenKeysSetNoPadBit)
{
    for (const SDL_Scancode key : {SDL_SCANCODE_F11, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
        SCOPED_TRACE(SDL_GetScancodeName(key));
        SDL_SetModState(key == SDL_SCANCODE_F11 ? KMOD_NONE : KMOD_LALT);
        PushKey(key, true);
        ASSERT_EQ(Kit_Pump(), 0);
        EXPECT_EQ(Kit_PadState(), 0);
        PushKey(key, false);
        ASSERT_EQ(Kit_Pump(), 0);
        EXPECT_EQ(Kit_PadState(), 0);
    }
    SDL_SetModState(KMOD_NONE);
}

using DeviceResetTest = KitTest;

// After the renderer says its textures are lost, images and text are made again from the
// pixels the kit kept, and draw as before.
TEST_F(DeviceResetTest, TexturesAreMadeAgainFromTheKeptPixels)
{
    SDL_Surface* strip = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(strip, nullptr);
    const SDL_Rect left{0, 0, 16, 16};
    const SDL_Rect right{16, 0, 16, 16};
    SDL_FillRect(strip, &left, 0x00C03010);
    SDL_FillRect(strip, &right, 0x001080F0);
    ASSERT_EQ(IMG_SavePNG(strip, folder.File("strip.png").c_str()), 0);
    SDL_FreeSurface(strip);
    int tiles[2];
    ASSERT_EQ(Kit_LoadTiles(folder.File("strip.png").c_str(), 2, 2, 1, 16, 16, tiles), 0);
    const int white = Kit_Color(255, 255, 255);
    const int yellow = Kit_Color(255, 200, 0);

    auto drawAndCount = [&] {
        EXPECT_EQ(Kit_Clear(), 0);
        Kit_DrawImage(100, 100, tiles[0]);
        Kit_DrawImage(116, 100, tiles[1]);
        Kit_DrawText(200, 200, white, "WWWW");
        Kit_DrawText(200, 240, yellow, "WWWW");
        const Screen screen;
        EXPECT_EQ(screen.Count(100, 100, 16, 16, 0xC03010), 256);
        EXPECT_EQ(screen.Count(116, 100, 16, 16, 0x1080F0), 256);
        const int lit = screen.Count(200, 200, 32, 16, 0xFFFFFF);
        EXPECT_GT(lit, 20);
        EXPECT_EQ(screen.Count(200, 240, 32, 16, 0xFFC800), lit);
        return lit;
    };
    const int before = drawAndCount();

    for (const Uint32 lost : {SDL_RENDER_DEVICE_RESET, SDL_RENDER_TARGETS_RESET}) {
        SCOPED_TRACE(lost == SDL_RENDER_DEVICE_RESET ? "device reset" : "targets reset");
        SDL_Event event{};
        event.type = lost;
        {
            WatchSdlAllocations made;
            SDL_PushEvent(&event);
            ASSERT_EQ(Kit_Pump(), 0);
            EXPECT_GT(made.Count(), 0) << "no texture was made again";
        }
        EXPECT_EQ(drawAndCount(), before);
    }
}

} // namespace
