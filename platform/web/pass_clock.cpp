#include "platform/web/pass_clock.h"

int PassClock_Due(PassClock& clock, double nowMs)
{
    const double elapsed = nowMs - clock.last;
    if (!clock.running || elapsed < 0 || elapsed > PassClock_StallMs) {
        // A fresh start: one pass now, the next one a period later.
        clock.running = true;
        clock.last = nowMs;
        clock.owed = 0;
        return 1;
    }
    clock.last = nowMs;
    clock.owed += elapsed;
    int passes = 0;
    while (passes < PassClock_MaxPasses && clock.owed >= PassClock_PeriodMs - PassClock_ToleranceMs) {
        clock.owed -= PassClock_PeriodMs;
        ++passes;
    }
    // Callbacks slower than 30 a second cannot keep up: what two passes did not pay off is
    // dropped rather than kept as a backlog that would never shrink.
    if (clock.owed > PassClock_PeriodMs - PassClock_ToleranceMs) {
        clock.owed = PassClock_PeriodMs - PassClock_ToleranceMs;
    }
    return passes;
}

void PassClock_Stop(PassClock& clock)
{
    clock.running = false;
    clock.owed = 0;
}
