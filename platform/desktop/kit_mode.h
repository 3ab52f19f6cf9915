// What the desktop kit is started for. Playing is the default; the program entry chooses
// before it starts the kit.
//   Play      the window, the single-instance lock, the player's keys
//   Watch     the window without the lock (a player may watch while a game runs), the
//             picture always on the canvas so that a paused picture can be shown again, and
//             the watcher's keys (watch_keys.h)
//   Headless  no window and no lock at all: a replay played to its end unseen (images are
//             answered without files, sdl_images.h)
#pragma once

enum class KitMode { Play, Watch, Headless };

void KitMode_Set(KitMode mode);
KitMode KitMode_Get();
