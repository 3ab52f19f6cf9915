// The window around the picture: its opening size, the keys that belong to the window, and
// a renderer that loses its textures.
#include "kit_fixture.h"

#include "platform/kit.h"
#include "platform/desktop/desktop_kit.h"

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
        EXPECT_EQ(DesktopKit_StartScale(c.width, c.height), c.scale) << c.width << " x " << c.height;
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
