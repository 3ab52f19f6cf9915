// Presenting frames in the SDL kit: Kit_Present shows what the game drew at once, then
// waits for the next frame's time (see pacing.h) and reads the input that came meanwhile.
#pragma once

#include <SDL.h>

// Starts pacing for a renderer created with or without vsync.
void Present_Start(SDL_Renderer* renderer, bool vsyncRequested);
// The window went fullscreen or back, or moved to another display: pacing is chosen again.
void Present_DisplayChanged();
// The window was shown, restored or focused: pacing that gave up on an unseen window's
// vsync tries it again.
void Present_WindowShown();
