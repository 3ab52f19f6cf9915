#include "platform/desktop/present.h"

#include "platform/desktop/frame_log.h"
#include "platform/kit.h"
#include "platform/desktop/pacing.h"
#include "platform/desktop/desktop_kit.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

SDL_Renderer* pacedRenderer = nullptr;
Pacing pacing;
bool vsyncOn = false;

// How long before the wake-up time the sleep ends and the spin begins: a little more than
// nine in ten of the recent oversleeps, within 0.1 to 1 ms. A precise sleep spins for a
// fraction of a millisecond, a coarse one for at most the last millisecond, and the rare
// long oversleep of a busy machine (which spinning could not have saved) does not keep
// the spin long.
constexpr int OversleepSamples = 32;
std::uint64_t oversleeps[OversleepSamples];
int nextOversleep = 0;
std::uint64_t spinMargin = 0;
std::uint64_t sleepFrequency = 1;

std::uint64_t Now()
{
    return SDL_GetPerformanceCounter();
}

std::uint64_t Microseconds(std::uint64_t us)
{
    return sleepFrequency * us / 1000000;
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
            std::this_thread::sleep_for(std::chrono::microseconds(sleep * 1000000 / sleepFrequency));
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

// A present that also waits for the display's own tick would make the timer's frames
// uneven; every other way keeps the retrace.
void ApplyVsync()
{
    const bool wanted = Pacing_WantsVsync(pacing);
    if (wanted != vsyncOn) {
        SDL_RenderSetVSync(pacedRenderer, wanted ? 1 : 0);
        vsyncOn = wanted;
    }
}

// After the pacing may have changed its way: the renderer follows, the log notes it.
void Settle(PaceMode before)
{
    ApplyVsync();
    if (pacing.mode != before) {
        FrameLog_Pacing(Pacing_ModeName(pacing.mode));
    }
}

int ReportedHertz()
{
    SDL_DisplayMode display;
    const int index = SdlKit_Window != nullptr ? SDL_GetWindowDisplayIndex(SdlKit_Window) : -1;
    if (index >= 0 && SDL_GetCurrentDisplayMode(index, &display) == 0) {
        return display.refresh_rate;
    }
    return 0;
}

bool Fullscreen()
{
    return SdlKit_Window != nullptr && (SDL_GetWindowFlags(SdlKit_Window) & SDL_WINDOW_FULLSCREEN) != 0;
}

} // namespace

void Present_StartSleep(std::uint64_t frequency)
{
    sleepFrequency = frequency;
    // Until the sleep has been seen, assume it is coarse.
    std::fill(oversleeps, oversleeps + OversleepSamples, Microseconds(1000));
    nextOversleep = 0;
    spinMargin = Microseconds(1000);
}

void Present_SleepUntil(std::uint64_t target)
{
    SleepUntil(target);
}

void Present_Start(SDL_Renderer* renderer, bool vsyncRequested)
{
    pacedRenderer = renderer;
    SDL_RendererInfo info;
    const bool vsyncClaimed = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    Pacing_Start(pacing, SDL_GetPerformanceFrequency(), vsyncRequested && vsyncClaimed, ReportedHertz(), Fullscreen());
    Present_StartSleep(pacing.frequency);
    vsyncOn = vsyncRequested;
    ApplyVsync();
    FrameLog_Pacing(Pacing_ModeName(pacing.mode));
}

void Present_DisplayChanged()
{
    if (pacedRenderer == nullptr) {
        return;
    }
    const PaceMode before = pacing.mode;
    Pacing_DisplayChanged(pacing, ReportedHertz(), Fullscreen(), Now());
    Settle(before);
}

void Present_WindowShown()
{
    if (pacedRenderer == nullptr) {
        return;
    }
    const PaceMode before = pacing.mode;
    Pacing_WindowShown(pacing, Now());
    Settle(before);
}

int Kit_Present()
{
    if (SdlKit_Closed || SdlKit_Renderer == nullptr) {
        return -1;
    }
    const std::uint64_t asked = Now();
    SDL_RenderPresent(SdlKit_Renderer);
    const std::uint64_t presented = Now();
    FrameLog_Note(asked, presented);
    const PaceMode before = pacing.mode;
    const std::uint64_t wake = Pacing_AfterPresent(pacing, asked, presented);
    Settle(before);
    SleepUntil(wake);
    // What arrived during the wait is what the coming frame sees.
    DesktopKit_PollEvents();
    return SdlKit_Closed ? -1 : 0;
}
