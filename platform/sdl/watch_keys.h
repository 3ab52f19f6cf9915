// The watcher's keys, taken from the window's events while a replay is watched (each kit
// hands every event over while it watches: the desktop in its Watch mode, kit_mode.h; the
// page's kit while its watcher runs, web_watch.h). They set no pad bit: the game sees the
// replay's pads alone. Esc quits as it always does, through Kit_EscHeld.
//   Space pause; '.' one frame while paused (held, it repeats); '+' and '-' (or '=', and
//   the keypad's) speed; Home back to the start; End straight to the result.
#pragma once

#include "platform/replay/watch_state.h"

#include <SDL.h>

void WatchKeys_HandleEvent(const SDL_Event& event);
// The keys pressed since the last take, in order, at most `capacity` of them; returns
// how many.
int WatchKeys_Take(WatchKey* keys, int capacity);
