// How many frame passes a browser's frame callback runs, from the wall clock.
//
// A browser calls the game back once per display frame, at 60 to 240 Hz and, in a busy or
// headless browser, at uneven intervals. The game must still advance exactly 60 frames a
// second, so the callbacks pay off the time owed: a pass for every 1/60 s that has gone
// by, at most two in one callback. A display at 60 Hz gets one pass per callback, thanks
// to a small tolerance on the due time; a faster one gets a pass every second, third or
// fourth callback. After a stall (a hidden tab, a busy machine) the time owed is dropped:
// the game goes on where it stood, it does not race to catch up.
#pragma once

struct PassClock {
    bool running = false;
    double last = 0;  // the previous callback's time, in milliseconds
    double owed = 0;  // wall time not yet paid off by passes, in milliseconds
};

constexpr double PassClock_PeriodMs = 1000.0 / 60.0;
// A pass is due this early, so a 60 Hz display whose callbacks jitter a little around
// 1/60 s still gets exactly one pass each time. Kept below 1/240 s apart from a period,
// so that faster displays do not get a pass on every callback.
constexpr double PassClock_ToleranceMs = 2.0;
// A callback later than this is a stall: the backlog is dropped.
constexpr double PassClock_StallMs = 100.0;
constexpr int PassClock_MaxPasses = 2;

// The number of passes (0 to 2) to run in the callback at time nowMs. The first callback
// after a start or a Stop runs one pass at once.
int PassClock_Due(PassClock& clock, double nowMs);
// The game stands still (hidden tab, no keyboard focus): forget the time owed.
void PassClock_Stop(PassClock& clock);
