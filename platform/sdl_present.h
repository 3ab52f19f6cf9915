// Holds the game to 60 frames a second whatever the display does.
//
// Vsync is trusted only after it has been measured: the first frames are presented with
// vsync on and timed; if the median interval is that of a 60 Hz display, vsync paces the
// game. Anything else (a 120 or 144 Hz display, Xvfb's 62.5 Hz, a renderer that claims
// vsync and does not wait) turns vsync off and paces to a deadline on the performance
// counter instead. A running vsync is re-checked every second, so a window moved to a
// display of another rate falls back to the deadline.
#pragma once

#include <SDL.h>
#include <cstdint>

// When to present the next frame and which deadline follows it.
struct PacePlan {
    std::uint64_t presentAt;
    std::uint64_t nextDeadline;
};

// Plans one frame of the deadline pacer. A frame late by less than a quarter period keeps
// the schedule (the next one is shorter, so the long-run rate stays 60); anything later is
// a stall (window dragged, machine suspended): the schedule restarts from now and no
// frames are run to catch up.
PacePlan Pacer_Plan(std::uint64_t deadline, std::uint64_t now, std::uint64_t period);

// True when the median of the intervals (performance-counter ticks) is that of a display
// running at 60 Hz (59.94 Hz included, Xvfb's 62.5 Hz not). The intervals get reordered.
bool Pacer_SixtyHertz(std::uint64_t* intervals, int count, std::uint64_t frequency);

// Starts pacing for a renderer created with or without vsync.
void Pacer_Start(SDL_Renderer* renderer, bool vsyncRequested);
