// Presenting frames in the SDL kit: Kit_Present shows what the game drew at once, then
// waits for the next frame's time (see pacing.h) and reads the input that came meanwhile.
#pragma once

#include <SDL.h>

#include <cstdint>

// Starts pacing for a renderer created with or without vsync.
void Present_Start(SDL_Renderer* renderer, bool vsyncRequested);
// The window went fullscreen or back, or moved to another display: pacing is chosen again.
void Present_DisplayChanged();

// The timer's wait, which bench/bare_loop.cpp shares so that the floor waits as the game
// does: sleep until shortly before `target` (performance-counter ticks), then spin.
// Present_Start starts it; a program that presents by itself starts it with its
// counter's frequency.
void Present_StartSleep(std::uint64_t frequency);
void Present_SleepUntil(std::uint64_t target);

// The window was shown, restored or focused: pacing that gave up on an unseen window's
// vsync tries it again.
void Present_WindowShown();
