// State the SDL kit's files share: the window, its renderer and whether it was closed.
#pragma once

#include <SDL.h>

extern SDL_Window* Sdl_Window;
extern SDL_Renderer* Sdl_Renderer;
extern bool Sdl_Closed;

// The whole multiple of 640 x 480 the window opens at on a display whose usable area (less
// task bars) is that large, with room left for the title bar; never below 1.
int Window_StartScale(int usableWidth, int usableHeight);
// Handles every pending event: input, focus, closing, fullscreen keys, lost textures.
void Window_PollEvents();
