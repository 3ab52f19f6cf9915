/*
 * Presents or skips a frame through SDL, gives the pacer the clock readings, and returns the
 * counter time at which the next frame may start; the waiting is left to the caller. The pacer's
 * state and the last vsync setting are kept here between calls. Present_Start must come before the
 * first frame, once the renderer exists.
 */
#include "platform/desktop/present.h"

#include "platform/desktop/frame_log.h"
#include "platform/desktop/pacing.h"
#include "platform/sdl/sdl_kit.h"

namespace {

bool started = false;
Pacing pacing;
bool vsyncOn = false;

// A present that also waits for the display's own tick would make the timer's frames
// uneven; every other way keeps the retrace.
void ApplyVsync()
{
    const bool wanted = Pacing_WantsVsync(pacing);
    // Runs after every frame, so SDL is called only when the wish differs from the last setting.
    if (wanted != vsyncOn) {
        SDL_RenderSetVSync(SdlKit_Renderer, wanted ? 1 : 0);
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

} // namespace

void Present_Start(bool vsyncRequested, int hertz, bool fullscreen)
{
    SDL_RendererInfo info;
    // A request alone does not count: without the renderer's own flag the pacer is told that vsync
    // is unavailable.
    const bool vsyncClaimed =
        SDL_GetRendererInfo(SdlKit_Renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    Pacing_Start(pacing, SDL_GetPerformanceFrequency(), vsyncRequested && vsyncClaimed, hertz, fullscreen);
    // Set from the request, not the claim, so that an unwanted vsync is switched off even where
    // the renderer did not claim it.
    vsyncOn = vsyncRequested;
    ApplyVsync();
    FrameLog_Pacing(Pacing_ModeName(pacing.mode));
    started = true;
}

void Present_End()
{
    started = false;
}

std::uint64_t Present_Frame()
{
    const std::uint64_t asked = SDL_GetPerformanceCounter();
    SDL_RenderPresent(SdlKit_Renderer);
    const std::uint64_t presented = SDL_GetPerformanceCounter();
    FrameLog_Note(asked, presented, true);
    // Read before the pacer runs, which may change the mode; Settle logs only a difference.
    const PaceMode before = pacing.mode;
    const std::uint64_t wake = Pacing_AfterPresent(pacing, asked, presented);
    Settle(before);
    return wake;
}

std::uint64_t Present_Skip()
{
    const std::uint64_t now = SDL_GetPerformanceCounter();
    // Both times are the same because no present took place.
    FrameLog_Note(now, now, false);
    const PaceMode before = pacing.mode;
    const std::uint64_t wake = Pacing_Skipped(pacing, now);
    Settle(before);
    return wake;
}

bool Present_EveryFrame()
{
    return Pacing_PresentsEveryFrame(pacing);
}

void Present_DisplayChanged(int hertz, bool fullscreen)
{
    if (!started) {
        return;
    }
    const PaceMode before = pacing.mode;
    Pacing_DisplayChanged(pacing, hertz, fullscreen, SDL_GetPerformanceCounter());
    Settle(before);
}

void Present_WindowShown()
{
    if (!started) {
        return;
    }
    // Settling here lets a changed vsync wish take effect before the next present, not after it.
    const PaceMode before = pacing.mode;
    Pacing_WindowShown(pacing, SDL_GetPerformanceCounter());
    Settle(before);
}
