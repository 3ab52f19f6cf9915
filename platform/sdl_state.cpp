/*
 * Holds the shared window, renderer and closed flag, and releases text, images and input before
 * the renderer, then the window, leaving both pointers null.
 */
#include "platform/sdl_state.h"

#include "platform/sdl_images.h"
#include "platform/sdl_input.h"
#include "platform/sdl_text.h"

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
