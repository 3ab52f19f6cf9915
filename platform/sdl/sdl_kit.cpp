/*
 * Holds the window, renderer and drawing flags an SDL kit shares, and brings them up and down.
 * SdlKit_StartSdl comes first, and SdlKit_StartRenderer needs SdlKit_Window already set. The text
 * code draws through this renderer and asks here for the texture scale, so SdlKit_End lets the
 * text go before the renderer.
 */
#include "platform/sdl/sdl_kit.h"

#include "platform/kit.h"
#include "platform/sdl/sdl_draws.h"
#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_text.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

SDL_Window* SdlKit_Window = nullptr;
SDL_Renderer* SdlKit_Renderer = nullptr;
bool SdlKit_Closed = false;
bool SdlKit_Drawing = true;
std::uint32_t SdlKit_ClockSeed = 0;

namespace {

// Set only once SDL_Init has succeeded, so SdlKit_End never quits an SDL that did not start, nor
// quits twice.
bool sdlStarted = false;
SDL_ScaleMode textureScale = SDL_ScaleModeNearest;

// Textures go before the renderer, since SDL_DestroyRenderer frees those still left and their
// pointers would dangle. The nulls make a second call harmless.
void Release()
{
    SdlText_Release();
    SdlImages_Release();
    SdlInput_Release();
    if (SdlKit_Renderer != nullptr) {
        SDL_DestroyRenderer(SdlKit_Renderer);
    }
    if (SdlKit_Window != nullptr) {
        SDL_DestroyWindow(SdlKit_Window);
    }
    SdlKit_Renderer = nullptr;
    SdlKit_Window = nullptr;
}

} // namespace

bool SdlKit_Fail(const char* what)
{
    std::fprintf(stderr, "kelmo: %s: %s\n", what, SDL_GetError());
    return false;
}

bool SdlKit_StartSdl(bool report)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return report ? SdlKit_Fail("no display") : false;
    }
    sdlStarted = true;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    return true;
}

bool SdlKit_StartRenderer(bool vsync, bool* vsyncAsked)
{
    *vsyncAsked = vsync;
    SdlKit_Renderer = SDL_CreateRenderer(SdlKit_Window, -1,
                                         SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (SdlKit_Renderer == nullptr) {
        *vsyncAsked = false;
        SdlKit_Renderer = SDL_CreateRenderer(SdlKit_Window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (SdlKit_Renderer == nullptr) {
        return SdlKit_Fail("cannot draw in the window");
    }
    // The game reads keys, not typed text.
    SDL_StopTextInput();
    // Reset before SdlText_Start, because the atlas textures take SdlKit_TextureScale as they are
    // made.
    textureScale = SDL_ScaleModeNearest;
    if (!SdlText_Start(SdlKit_Renderer)) {
        return SdlKit_Fail("no font");
    }
    SdlKit_GrowDrawQueue();
    return true;
}

void SdlKit_RemakeTextures()
{
    SdlImages_Recreate(SdlKit_Renderer);
    SdlText_Recreate(SdlKit_Renderer);
}

void SdlKit_SetTextureScale(SDL_ScaleMode mode)
{
    textureScale = mode;
    SdlImages_SetScale(mode);
    SdlText_SetScale(mode);
}

SDL_ScaleMode SdlKit_TextureScale()
{
    return textureScale;
}

void SdlKit_End()
{
    Release();
    SdlKit_Drawing = true;
    if (sdlStarted) {
        SDL_Quit();
    }
    sdlStarted = false;
}

void SdlKit_GrowDrawQueue()
{
    // 512 letters and the terminator. Each 'M' queues one copy, where a space would queue none, so
    // two rounds queue 1024.
    static char line[513];
    SDL_memset(line, 'M', sizeof line - 1);
    for (int i = 0; i < 2; ++i) {
        SdlText_Draw(0, 0, Kit_Color(255, 255, 255), line, static_cast<int>(sizeof line - 1));
    }
    // The flush makes SDL work through the whole queue now; the black clear then covers the
    // letters.
    SDL_RenderFlush(SdlKit_Renderer);
    SDL_SetRenderDrawColor(SdlKit_Renderer, 0, 0, 0, 255);
    SDL_RenderClear(SdlKit_Renderer);
}

void SdlKit_SeedRandomFromClock()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so seeds come round again after about 49.7 days.
    SdlKit_ClockSeed = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    Kit_SeedRandom(SdlKit_ClockSeed);
}

void SdlKit_SetDrawing(bool on)
{
    SdlKit_Drawing = on;
}

int Kit_Clear()
{
    if (SdlKit_Renderer == nullptr) {
        return -1;
    }
    DrawList_Clear(SdlDraws_Recording());
    return 0;
}
