#include "platform/desktop/frame_wait.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// How long before the wake-up time the sleep ends and the spin begins: a little more than
// nine in ten of the recent oversleeps, within 0.1 to 1 ms. A precise sleep spins for a
// fraction of a millisecond, a coarse one for at most the last millisecond, and the rare
// long oversleep of a busy machine (which spinning could not have saved) does not keep
// the spin long.
constexpr int OversleepSamples = 32;
std::uint64_t oversleeps[OversleepSamples];
int nextOversleep = 0;
std::uint64_t spinMargin = 0;
std::uint64_t frequency = 1;

std::uint64_t Microseconds(std::uint64_t us)
{
    return frequency * us / 1000000;
}

void NoteOversleep(std::uint64_t oversleep)
{
    oversleeps[nextOversleep] = oversleep;
    nextOversleep = (nextOversleep + 1) % OversleepSamples;
    std::uint64_t sorted[OversleepSamples];
    std::copy(oversleeps, oversleeps + OversleepSamples, sorted);
    std::uint64_t* ninetieth = sorted + OversleepSamples * 9 / 10;
    std::nth_element(sorted, ninetieth, sorted + OversleepSamples);
    spinMargin = std::clamp(*ninetieth + Microseconds(50), Microseconds(100), Microseconds(1000));
}

} // namespace

void FrameWait_Start(std::uint64_t ticksPerSecond)
{
    frequency = ticksPerSecond;
    std::fill(oversleeps, oversleeps + OversleepSamples, Microseconds(1000));
    nextOversleep = 0;
    spinMargin = Microseconds(1000);
}

void FrameWait_Until(std::uint64_t target)
{
    for (;;) {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        if (now >= target) {
            return;
        }
        const std::uint64_t remaining = target - now;
        if (remaining > spinMargin) {
            const std::uint64_t sleep = remaining - spinMargin;
            std::this_thread::sleep_for(std::chrono::microseconds(sleep * 1000000 / frequency));
            const std::uint64_t woke = SDL_GetPerformanceCounter();
            const std::uint64_t planned = now + sleep;
            NoteOversleep(woke > planned ? woke - planned : 0);
        } else {
            std::this_thread::yield();
        }
    }
}
