// The events both SDL kits take alike, handled once: quit, the renderer's lost textures, the
// mute key and the pad's mute chord, the volume keys and the pad's volume chords, and the player's keys and controllers (with the
// watcher's keys while a replay is watched). The kit acts on what is left to it.
#pragma once

#include <SDL.h>

enum class SdlEventLeft {
    Nothing,      // handled here
    Window,       // a window event: the kit's own (focus, size, close)
    TargetsReset, // the renderer's targets were reset; the game's textures are made again
    DeviceReset,  // the renderer's device was lost; the game's textures are made again
};

// Handles `event` as both kits do; `watching` while a replay is watched.
SdlEventLeft SdlEvents_Handle(const SDL_Event& event, bool watching);
