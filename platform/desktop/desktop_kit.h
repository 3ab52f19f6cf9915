// The desktop kit's window: its opening size and its events.
#pragma once

#include "platform/sdl/sdl_kit.h"

// The whole multiple of 640 x 480 the window opens at on a display whose usable area (less
// task bars) is that large, with room left for the title bar; never below 1.
int DesktopKit_StartScale(int usableWidth, int usableHeight);
// Handles every pending event: input, focus, closing, fullscreen keys, lost textures.
void DesktopKit_PollEvents();
