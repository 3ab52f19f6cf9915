// Presenting frames in the desktop kit, with the pacing that decides what follows each
// present (pacing.h): whether the next present waits for the retrace, and when the next
// frame may start. The kit calls it and waits (frame_wait.h) and reads its events itself;
// nothing here calls the kit back.
#pragma once

#include <cstdint>

// Starts pacing for SdlKit_Renderer, made with or without vsync, on a display that reports
// `hertz` (0: unknown), in fullscreen or not.
void Present_Start(bool vsyncRequested, int hertz, bool fullscreen);
// Pacing stops with the renderer.
void Present_End();
// Shows what was drawn at once and returns when the next frame may start (performance
// counter ticks).
std::uint64_t Present_Frame();
// A frame not presented (its picture is on the screen already) ends: returns when the next
// frame may start, on the timer (pacing.h).
std::uint64_t Present_Skip();
// Whether this frame must be presented even unchanged: the pacer is timing the presents.
bool Present_EveryFrame();
// The window went fullscreen or back, or moved to another display: pacing is chosen again.
void Present_DisplayChanged(int hertz, bool fullscreen);
// The window was shown, restored or focused: pacing that gave up on an unseen window's
// vsync tries it again.
void Present_WindowShown();
