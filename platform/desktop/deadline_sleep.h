// Waiting for a deadline on the performance counter: sleep, then spin the last stretch.
// Both the game's timer pacing (present.cpp) and the bare loop the benchmarks hold it
// against (bench/bare_loop.cpp) wait this way.
#pragma once

#include <cstdint>

// Starts afresh for a counter of `frequency` ticks a second; until a sleep has been seen,
// it is taken to be coarse.
void DeadlineSleep_Start(std::uint64_t frequency);
// Returns once the performance counter has reached `target`.
void DeadlineSleep_Until(std::uint64_t target);
