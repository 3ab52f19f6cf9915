// State the SDL kit's files share: the window, its renderer and whether it was closed.
#pragma once

#include <SDL.h>

extern SDL_Window* Sdl_Window;
extern SDL_Renderer* Sdl_Renderer;
extern bool Sdl_Closed;
