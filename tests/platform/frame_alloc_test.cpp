// A frame of kit calls allocates nothing, from the C++ heap or through SDL, and neither does
// the audio thread playing the frame's sounds.
#include "kit_fixture.h"

#include "platform/kit.h"
#include "platform/sdl/sdl_audio.h"

#include <SDL_image.h>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts C++ heap allocations by replacing the global operator new, and SDL's through
// WatchSdlAllocations, then checks that neither count moves while frames run. The test loads a
// tile strip and an image, runs 60 frames as a warm-up and measures 30 more. The replacement holds
// for the whole program, so the counter also grows outside the frames and only a difference means
// anything.
std::atomic<long> heapAllocations{0};
}

void* operator new(std::size_t size)
{
    ++heapAllocations;
    // malloc(0) may return null, which would look like a failure here; operator new must return a
    // real block even for size 0.
    if (void* block = std::malloc(size != 0 ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

// The compiler may call this sized form instead of the plain one, so both must match the malloc in
// operator new.
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

using FrameTest = KitTest;

TEST_F(FrameTest, AFrameAllocatesNothing)
{
    SDL_Surface* strip = SDL_CreateRGBSurfaceWithFormat(0, 112, 16, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(strip, nullptr, SDL_MapRGB(strip->format, 200, 40, 40));
    ASSERT_EQ(SDL_SaveBMP(strip, folder.File("strip.bmp").c_str()), 0);
    ASSERT_EQ(IMG_SavePNG(strip, folder.File("frame.png").c_str()), 0);
    SDL_FreeSurface(strip);
    int tiles[7];
    ASSERT_EQ(Kit_LoadTiles(folder.File("strip.bmp").c_str(), 7, 7, 1, 16, 16, tiles), 0);
    const int frame = Kit_LoadImage(folder.File("frame.png").c_str());
    ASSERT_GE(frame, 0);

    int score = 0;
    auto runFrame = [&] {
        ASSERT_EQ(Kit_Pump(), 0);
        ASSERT_EQ(Kit_Present(), 0);
        ASSERT_EQ(Kit_Clear(), 0);
        ASSERT_EQ(Kit_EscHeld(), 0);
        score += Kit_PadState() + Kit_Random(6);
        Kit_DrawImage(224, 80, frame);
        // A full well of tiles, about as many draws as the busiest game frame.
        for (int cell = 0; cell < 260; ++cell) {
            Kit_DrawImage(240 + cell % 10 * 16, 80 + cell / 10 * 16, tiles[cell % 7]);
        }
        Kit_DrawFormat(0, 32, Kit_Color(255, 255, 255), "Error!! NotFound=>%s\nPlease push Esc key!!", "Bitmap\\x");
        Kit_DrawFormat(400, 100, Kit_Color(255, 255, 255), "SCORE %d", score);
        Kit_DrawText(223, 200, Kit_Color(255, 200, 0), "      Kelmo_v2.2\n*PUSH Z KEY TO START!*");
        // Sounds on top, several at once: the mixer's thread takes and plays them meanwhile.
        Kit_PlaySound(Sound_Move);
        Kit_PlaySound(score % 3 == 0 ? Sound_Rows4 : Sound_Lock);
    };
    // The first frames settle the pacing and let the renderer grow its buffers.
    for (int i = 0; i < 60; ++i) {
        runFrame();
    }
    const WatchSdlAllocations watch;
    const long heapBefore = heapAllocations;
    const std::uint64_t soundsBefore = SdlAudio_Mixer().starts.load();
    for (int i = 0; i < 30; ++i) {
        runFrame();
    }
    EXPECT_EQ(heapAllocations - heapBefore, 0);
    EXPECT_EQ(watch.Count(), 0);
    ASSERT_TRUE(SdlAudio_Playing());
    EXPECT_GT(SdlAudio_Mixer().starts.load(), soundsBefore) << "no sound was played meanwhile";
}

} // namespace
