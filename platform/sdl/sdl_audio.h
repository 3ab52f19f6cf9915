// The game's sounds through SDL's own audio, for the desktop and the browser kits: rendered
// once when the kit starts (platform/common/sound_synth.h) and mixed in SDL's audio callback
// (platform/common/sound_mixer.h).
//
// Sound never stops the game: without a device (no driver, a failing one, a browser that
// refuses) the game plays silent after one line on stderr, and no call here waits for the
// audio thread.
#pragma once

#include "platform/common/sound_mixer.h"
#include "platform/common/sound_synth.h"

#include <SDL.h>

// Opens the default device with a small buffer and starts it. Call once video is up.
// `keptMuted`: how the player left the sound (the kit keeps that); KELMO_SOUND=off or on,
// when set, overrules it for this start.
void SdlAudio_Start(bool keptMuted = false);
// Closes the device. Safe to call without a start, and twice.
void SdlAudio_End();

// The game stands still (focus lost, minimised, a hidden tab): silence at once, and what
// was playing is dropped.
void SdlAudio_SetStill(bool still);
void SdlAudio_ToggleMute();
bool SdlAudio_Muted();
// M: the window's mute key. Like the fullscreen keys it sets no pad bit.
bool SdlAudio_IsMuteKey(const SDL_KeyboardEvent& key);

// For tests and measurements: whether a device plays, what it granted, the mixer feeding
// it and the sounds.
bool SdlAudio_Playing();
const SDL_AudioSpec& SdlAudio_Granted();
const SoundMixer& SdlAudio_Mixer();
const SoundBank& SdlAudio_Bank();
