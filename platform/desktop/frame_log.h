// Opt-in record of every frame's end for measuring the pacing: when KELMO_FRAME_LOG names a
// file, the performance-counter times at which each frame's present was asked for and at
// which it returned, and whether the frame was presented at all (an unchanged picture is
// not; both times are then when the frame ended), are kept in a buffer set aside at
// start-up and written to that file when the kit ends. Unset, it costs one branch a frame.
#pragma once

#include <cstdint>

void FrameLog_Start();
void FrameLog_Note(std::uint64_t asked, std::uint64_t shown, bool presented);
// Marks the frame from which the pacer uses the named way of pacing.
void FrameLog_Pacing(const char* how);
void FrameLog_Finish();
