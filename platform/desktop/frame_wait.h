// The wait for the next frame's time: sleep until shortly before the deadline, then spin.
// The desktop kit waits with it after each present, and bench/bare_loop.cpp links it alone
// so that the floor the game is measured against waits the same way.
#pragma once

#include <cstdint>

// Starts the wait for a clock of `frequency` ticks a second (SDL's performance counter).
// Until the sleep has been seen, it is taken to be coarse.
void FrameWait_Start(std::uint64_t frequency);
// Returns once the performance counter reaches `target`.
void FrameWait_Until(std::uint64_t target);
