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

// Each row: a drawable area, the rule, and the plan: the way, the multiple the picture is
// drawn at, and the rectangle it lands in.
TEST(PictureFit, PlansFillTheLargestFourByThreeCrisply)
{
    const struct {
        int width;
        int height;
        ScaleRule rule;
        FitWay way;
        int multiple;
        SDL_Rect shown;
    } cases[] = {
        {1366, 768, ScaleRule::Fill, FitWay::Sharp, 2, {171, 0, 1024, 768}},  // budget laptops
        {1280, 800, ScaleRule::Fill, FitWay::Sharp, 2, {106, 0, 1067, 800}},  // Steam Deck
        {1280, 720, ScaleRule::Fill, FitWay::Sharp, 2, {160, 0, 960, 720}},
        {1920, 1080, ScaleRule::Fill, FitWay::Sharp, 3, {240, 0, 1440, 1080}},
        {1000, 1000, ScaleRule::Fill, FitWay::Sharp, 2, {0, 125, 1000, 750}}, // limited by the width
        {2560, 1440, ScaleRule::Fill, FitWay::Whole, 3, {320, 0, 1920, 1440}}, // an exact multiple
        {1280, 960, ScaleRule::Fill, FitWay::Whole, 2, {0, 0, 1280, 960}},
        {640, 480, ScaleRule::Fill, FitWay::Whole, 1, {0, 0, 640, 480}},
        {1300, 960, ScaleRule::Fill, FitWay::Whole, 2, {10, 0, 1280, 960}},    // the height limits, exactly 2x
        {1366, 768, ScaleRule::Whole, FitWay::Whole, 1, {363, 144, 640, 480}},
        {1920, 1080, ScaleRule::Whole, FitWay::Whole, 2, {320, 60, 1280, 960}},
        {480, 320, ScaleRule::Fill, FitWay::Smooth, 1, {26, 0, 427, 320}},    // below 1x either way
        {480, 320, ScaleRule::Whole, FitWay::Smooth, 1, {26, 0, 427, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.rule == ScaleRule::Whole ? " whole" : " fill"));
        const FitPlan plan = PictureFit_Plan(c.width, c.height, c.rule, 0, 0);
        EXPECT_EQ(plan.way, c.way);
        EXPECT_EQ(plan.multiple, c.multiple);
        EXPECT_EQ(plan.shown.x, c.shown.x);
        EXPECT_EQ(plan.shown.y, c.shown.y);
        EXPECT_EQ(plan.shown.w, c.shown.w);
        EXPECT_EQ(plan.shown.h, c.shown.h);
    }
    // A renderer whose textures are small draws at the largest multiple they hold.
    EXPECT_EQ(PictureFit_Plan(1920, 1080, ScaleRule::Fill, 1024, 1024).multiple, 1);
    EXPECT_EQ(PictureFit_Plan(3840, 2000, ScaleRule::Fill, 8192, 8192).multiple, 5);
}

TEST(PictureFit, ScaleRuleFromTheEnvironment)
{
    ScaleRule rule = ScaleRule::Whole;
    EXPECT_TRUE(PictureFit_ParseRule(nullptr, &rule));
    EXPECT_EQ(rule, ScaleRule::Fill);
    EXPECT_TRUE(PictureFit_ParseRule("whole", &rule));
    EXPECT_EQ(rule, ScaleRule::Whole);
    EXPECT_TRUE(PictureFit_ParseRule("fill", &rule));
    EXPECT_EQ(rule, ScaleRule::Fill);
    for (const char* bad : {"", "Whole", "whole ", "2", "sharp"}) {
        EXPECT_FALSE(PictureFit_ParseRule(bad, &rule)) << bad;
        EXPECT_EQ(rule, ScaleRule::Fill) << bad;
    }
}

using PictureFitTest = KitTest;

// The renderer follows the window across 1x and between whole multiples: SDL's whole
// multiples at exact multiples, a canvas at the multiple above in between, a smooth fit
// below 1x; the whole picture in view either way.
TEST_F(PictureFitTest, RendererFollowsTheWindow)
{
    const struct {
        int width;
        int height;
        FitWay way;
        float scale; // SDL's scale of the draws
    } steps[] = {
        {640, 480, FitWay::Whole, 1.0f},
        {480, 320, FitWay::Smooth, 320.0f / 480.0f},
        {320, 240, FitWay::Smooth, 0.5f},
        {1280, 960, FitWay::Whole, 2.0f},
        {600, 600, FitWay::Smooth, 600.0f / 640.0f},
        {1300, 1000, FitWay::Sharp, 3.0f},
        {800, 600, FitWay::Sharp, 2.0f},
        {640, 480, FitWay::Whole, 1.0f},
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
        float sx = 0;
        float sy = 0;
        SDL_RenderGetScale(SdlKit_Renderer, &sx, &sy);
        EXPECT_FLOAT_EQ(sx, step.scale);
        EXPECT_FLOAT_EQ(sy, step.scale);
        if (step.way == FitWay::Sharp) {
            // The draws go to the canvas, at its whole multiple.
            SDL_Texture* canvas = SDL_GetRenderTarget(SdlKit_Renderer);
            ASSERT_NE(canvas, nullptr);
            int w = 0;
            int h = 0;
            SDL_QueryTexture(canvas, nullptr, nullptr, &w, &h);
            EXPECT_EQ(w, static_cast<int>(640 * step.scale));
            EXPECT_EQ(h, static_cast<int>(480 * step.scale));
            // The present shows it in the window, and turns the draws back to it.
            ASSERT_EQ(Kit_Present(), 0);
            EXPECT_EQ(SDL_GetRenderTarget(SdlKit_Renderer), canvas);
            SDL_RenderGetScale(SdlKit_Renderer, &sx, &sy);
            EXPECT_FLOAT_EQ(sx, step.scale);
        } else {
            ASSERT_EQ(width, step.width) << "the dummy driver resized";
            EXPECT_EQ(SDL_GetRenderTarget(SdlKit_Renderer), nullptr);
            EXPECT_EQ(SDL_RenderGetIntegerScale(SdlKit_Renderer) == SDL_TRUE, step.way == FitWay::Whole);
            SDL_Rect viewport;
            SDL_RenderGetViewport(SdlKit_Renderer, &viewport);
            // The picture is all there: SDL keeps the viewport at the whole picture (give or
            // take its rounding of a fractional scale), never cutting it to what fits at 1x.
            EXPECT_NEAR(viewport.w, 640, 2);
            EXPECT_NEAR(viewport.h, 480, 2);
        }
        EXPECT_EQ(SdlKit_TextureScale(), step.way == FitWay::Smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
}

// Between whole multiples the window shows the canvas, filling the largest 4:3 rectangle,
// black around it; a frame drawn on the canvas reaches the window at the present.
TEST_F(PictureFitTest, CanvasReachesTheWindowFillingItsRoom)
{
    SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(white, nullptr);
    SDL_FillRect(white, nullptr, 0x00FFFFFF);
    ASSERT_EQ(IMG_SavePNG(white, folder.File("white.png").c_str()), 0);
    SDL_FreeSurface(white);
    const int picture = Kit_LoadImage(folder.File("white.png").c_str());
    ASSERT_GE(picture, 0);
    SDL_SetWindowSize(SdlKit_Window, 1000, 1000);
    ASSERT_EQ(Kit_Pump(), 0);
    ASSERT_NE(SDL_GetRenderTarget(SdlKit_Renderer), nullptr);
    ASSERT_EQ(Kit_Clear(), 0);
    Kit_DrawImage(0, 0, picture);
    ASSERT_EQ(Kit_Present(), 0);
    // The present turned the draws back to the canvas; the window's own pixels are read
    // from the window.
    SDL_Texture* canvas = SDL_GetRenderTarget(SdlKit_Renderer);
    ASSERT_NE(canvas, nullptr);
    SDL_SetRenderTarget(SdlKit_Renderer, nullptr);
    // SDL's software renderer keeps the last present's pixels in the window surface.
    SDL_Surface* surface = SDL_GetWindowSurface(SdlKit_Window);
    ASSERT_NE(surface, nullptr);
    auto at = [&](int x, int y) {
        Uint32 pixel = 0;
        SDL_memcpy(&pixel, static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        return r << 16 | g << 8 | b;
    };
    EXPECT_EQ(at(500, 124), 0x000000);  // above the picture
    EXPECT_EQ(at(500, 125), 0xffffff);  // its first row
    EXPECT_EQ(at(0, 500), 0xffffff);    // its left edge, at the window's
    EXPECT_EQ(at(999, 874), 0xffffff);  // its last row and column
    EXPECT_EQ(at(500, 875), 0x000000);  // below it
    SDL_SetRenderTarget(SdlKit_Renderer, canvas);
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
