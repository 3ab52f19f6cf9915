#include "platform/sdl/sdl_kit.h"

#include "platform/kit.h"
#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_text.h"

#include <chrono>
#include <cstdint>

SDL_Window* Sdl_Window = nullptr;
SDL_Renderer* Sdl_Renderer = nullptr;
bool Sdl_Closed = false;

void Sdl_Release()
{
    Text_Release();
    Images_Release();
    Input_Release();
    if (Sdl_Renderer != nullptr) {
        SDL_DestroyRenderer(Sdl_Renderer);
    }
    if (Sdl_Window != nullptr) {
        SDL_DestroyWindow(Sdl_Window);
    }
    Sdl_Renderer = nullptr;
    Sdl_Window = nullptr;
}

void Sdl_GrowDrawQueue()
{
    static char line[513];
    SDL_memset(line, 'M', sizeof line - 1);
    for (int i = 0; i < 2; ++i) {
        Kit_DrawText(0, 0, Kit_Color(255, 255, 255), line);
    }
    SDL_RenderFlush(Sdl_Renderer);
    Kit_Clear();
}

void Sdl_SeedRandomFromClock()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    Kit_SeedRandom(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()));
}

int Kit_Clear()
{
    if (Sdl_Renderer == nullptr) {
        return -1;
    }
    SDL_SetRenderDrawColor(Sdl_Renderer, 0, 0, 0, 255);
    return SDL_RenderClear(Sdl_Renderer) == 0 ? 0 : -1;
}
