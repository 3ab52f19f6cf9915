#include "platform/desktop/present.h"

#include "platform/desktop/deadline_sleep.h"
#include "platform/desktop/frame_log.h"
#include "platform/kit.h"
#include "platform/desktop/pacing.h"
#include "platform/desktop/desktop_kit.h"

namespace {

SDL_Renderer* pacedRenderer = nullptr;
Pacing pacing;
bool vsyncOn = false;

std::uint64_t Now()
{
    return SDL_GetPerformanceCounter();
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

void Present_Start(SDL_Renderer* renderer, bool vsyncRequested)
{
    pacedRenderer = renderer;
    SDL_RendererInfo info;
    const bool vsyncClaimed = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    Pacing_Start(pacing, SDL_GetPerformanceFrequency(), vsyncRequested && vsyncClaimed, ReportedHertz(), Fullscreen());
    DeadlineSleep_Start(pacing.frequency);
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
    const std::uint64_t wake = Pacing_AfterPresent(pacing, presented);
    Settle(before);
    DeadlineSleep_Until(wake);
    // What arrived during the wait is what the coming frame sees.
    DesktopKit_PollEvents();
    return SdlKit_Closed ? -1 : 0;
}
