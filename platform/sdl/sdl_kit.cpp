/*
 * Holds the window and renderer the SDL kit shares, and tears them down in dependency order.
 * Drawing here goes through that one renderer.
 */
#include "platform/sdl/sdl_kit.h"

#include "platform/kit.h"
#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_text.h"

#include <chrono>
#include <cstdint>

SDL_Window* SdlKit_Window = nullptr;
SDL_Renderer* SdlKit_Renderer = nullptr;
bool SdlKit_Closed = false;

void SdlKit_Release()
{
    // Textures go before their renderer, because destroying a renderer frees its textures too and
    // would leave these modules with dangling pointers.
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

void SdlKit_GrowDrawQueue()
{
    static char line[513];
    // The static buffer's last byte stays zero and ends the text. Two lines of 512 glyphs queue
    // 1024 copies, which the flush executes before the clear paints over them.
    SDL_memset(line, 'M', sizeof line - 1);
    for (int i = 0; i < 2; ++i) {
        Kit_DrawText(0, 0, Kit_Color(255, 255, 255), line);
    }
    SDL_RenderFlush(SdlKit_Renderer);
    Kit_Clear();
}

void SdlKit_SeedRandomFromClock()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, which wrap about every 49.7 days.
    Kit_SeedRandom(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()));
}

int Kit_Clear()
{
    if (SdlKit_Renderer == nullptr) {
        return -1;
    }
    SDL_SetRenderDrawColor(SdlKit_Renderer, 0, 0, 0, 255);
    return SDL_RenderClear(SdlKit_Renderer) == 0 ? 0 : -1;
}
