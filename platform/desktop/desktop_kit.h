// The desktop kit's window and its events (how the picture fits it: picture_fit.h).
#pragma once

#include "platform/sdl/sdl_kit.h"

// Handles every pending event: input, focus, closing, fullscreen keys, lost textures.
void DesktopKit_PollEvents();
