// What both SDL kits (the desktop window and the browser canvas) share: the window, its
// renderer, whether it was closed, clearing it, seeding the random source, and letting go.
#pragma once

#include <SDL.h>

extern SDL_Window* SdlKit_Window;
extern SDL_Renderer* SdlKit_Renderer;
extern bool SdlKit_Closed;

// Releases the text atlas, the images, the controller, the renderer and the window.
// SDL itself stays up: the caller quits it if it started it.
void SdlKit_Release();

// Seeds the kit's random source from the date in milliseconds, so every start deals
// differently (the time since start-up would be about the same at every start).
void SdlKit_SeedRandomFromClock();

// SDL keeps its queue of draw commands and its vertex buffer once they have grown. Growing
// them at start-up, past the busiest frame the game can draw (a full well and every text),
// keeps the frame loop from allocating as the stack grows.
void SdlKit_GrowDrawQueue();
