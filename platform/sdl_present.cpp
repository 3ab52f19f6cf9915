#include "platform/sdl_present.h"

#include "platform/frame_log.h"
#include "platform/kit.h"
#include "platform/sdl_window.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

enum class PaceMode { Probe, Vsync, Timer };

constexpr int FramesPerSecond = 60;
// Presents skipped before timing vsync: the first ones include the driver warming up.
constexpr int WarmUpFrames = 5;
// Intervals judged at once, when probing and when re-checking a running vsync.
constexpr int CheckInterval = 30;

SDL_Renderer* pacedRenderer = nullptr;
PaceMode mode = PaceMode::Timer;
std::uint64_t frequency = 1;
std::uint64_t period = 1;

// Deadline pacer.
std::uint64_t deadline = 0;
// How long before the deadline the sleep ends and the spin begins: a little more than
// nine in ten of the recent oversleeps, within 0.1 to 1 ms. A precise sleep spins for a
// fraction of a millisecond, a coarse one for at most the last millisecond, and the rare
// long oversleep of a busy machine (which spinning could not have saved) does not keep
// the spin long.
constexpr int OversleepSamples = 32;
std::uint64_t oversleeps[OversleepSamples];
int nextOversleep = 0;
std::uint64_t spinMargin = 0;

// Vsync measurement.
std::uint64_t lastPresent = 0;
int presentsSeen = 0;
std::uint64_t intervals[CheckInterval];
int intervalCount = 0;

std::uint64_t Now()
{
    return SDL_GetPerformanceCounter();
}

std::uint64_t Microseconds(std::uint64_t us)
{
    return frequency * us / 1000000;
}

void UseTimer(std::uint64_t now)
{
    // A present that also waits for the display's own tick would make the frames uneven.
    SDL_RenderSetVSync(pacedRenderer, 0);
    mode = PaceMode::Timer;
    deadline = now + period;
    FrameLog_Pacing("timer");
}

void CheckVsync(std::uint64_t now)
{
    if (lastPresent != 0 && presentsSeen > WarmUpFrames) {
        intervals[intervalCount++] = now - lastPresent;
    }
    lastPresent = now;
    ++presentsSeen;
    if (intervalCount < CheckInterval) {
        return;
    }
    intervalCount = 0;
    if (!Pacer_SixtyHertz(intervals, CheckInterval, frequency)) {
        UseTimer(now);
    } else if (mode == PaceMode::Probe) {
        mode = PaceMode::Vsync;
        FrameLog_Pacing("vsync");
    }
}

void SleepUntil(std::uint64_t target)
{
    for (;;) {
        const std::uint64_t now = Now();
        if (now >= target) {
            return;
        }
        const std::uint64_t remaining = target - now;
        if (remaining > spinMargin) {
            const std::uint64_t sleep = remaining - spinMargin;
            std::this_thread::sleep_for(std::chrono::microseconds(sleep * 1000000 / frequency));
            const std::uint64_t woke = Now();
            const std::uint64_t planned = now + sleep;
            oversleeps[nextOversleep] = woke > planned ? woke - planned : 0;
            nextOversleep = (nextOversleep + 1) % OversleepSamples;
            std::uint64_t sorted[OversleepSamples];
            std::copy(oversleeps, oversleeps + OversleepSamples, sorted);
            std::uint64_t* ninetieth = sorted + OversleepSamples * 9 / 10;
            std::nth_element(sorted, ninetieth, sorted + OversleepSamples);
            spinMargin = std::clamp(*ninetieth + Microseconds(50), Microseconds(100), Microseconds(1000));
        } else {
            std::this_thread::yield();
        }
    }
}

} // namespace

PacePlan Pacer_Plan(std::uint64_t deadline, std::uint64_t now, std::uint64_t period)
{
    if (deadline == 0 || now >= deadline + period / 4) {
        return PacePlan{now, now + period};
    }
    if (now <= deadline) {
        return PacePlan{deadline, deadline + period};
    }
    return PacePlan{now, deadline + period};
}

bool Pacer_SixtyHertz(std::uint64_t* intervals, int count, std::uint64_t frequency)
{
    if (count <= 0) {
        return false;
    }
    std::nth_element(intervals, intervals + count / 2, intervals + count);
    const double median = static_cast<double>(intervals[count / 2]) / static_cast<double>(frequency);
    // 59.94 Hz is 16.68 ms and 60 Hz 16.67 ms; Xvfb's 62.5 Hz is 16.0 ms.
    return median > 0.0162 && median < 0.0172;
}

void Pacer_Start(SDL_Renderer* renderer, bool vsyncRequested)
{
    pacedRenderer = renderer;
    frequency = SDL_GetPerformanceFrequency();
    period = frequency / FramesPerSecond;
    deadline = 0;
    // Until the sleep has been seen, assume it is coarse.
    std::fill(oversleeps, oversleeps + OversleepSamples, Microseconds(1000));
    nextOversleep = 0;
    spinMargin = Microseconds(1000);
    lastPresent = 0;
    presentsSeen = 0;
    intervalCount = 0;
    mode = PaceMode::Probe;

    SDL_RendererInfo info;
    const bool vsyncClaimed = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // A display that says it runs at another rate need not be measured.
    SDL_DisplayMode display;
    const int index = Sdl_Window != nullptr ? SDL_GetWindowDisplayIndex(Sdl_Window) : -1;
    const bool otherRate = index >= 0 && SDL_GetCurrentDisplayMode(index, &display) == 0 && display.refresh_rate != 0
        && (display.refresh_rate < 59 || display.refresh_rate > 61);
    if (!vsyncRequested || !vsyncClaimed || otherRate) {
        UseTimer(Now());
    }
}

int Kit_Present()
{
    if (Sdl_Closed || Sdl_Renderer == nullptr) {
        return -1;
    }
    if (mode == PaceMode::Timer) {
        const PacePlan plan = Pacer_Plan(deadline, Now(), period);
        deadline = plan.nextDeadline;
        SleepUntil(plan.presentAt);
    }
    const std::uint64_t asked = Now();
    SDL_RenderPresent(Sdl_Renderer);
    const std::uint64_t presented = Now();
    FrameLog_Note(asked, presented);
    if (mode != PaceMode::Timer) {
        CheckVsync(presented);
    }
    return 0;
}
