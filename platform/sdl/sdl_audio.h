// The game's sound for the desktop and the browser kits: rendered once when the kit starts
// (platform/common/sound_synth.h), decided by the shared director on the game thread
// (platform/common/sound_mixer.h), and carried out by a player: on the desktop the mixer in
// SDL's audio callback, in the browser the page's own Web Audio nodes (the web kit hands its
// player to SdlAudio_Start), so SDL's audio device is never opened there.
//
// Sound never stops the game: without a device (no driver, a failing one, a browser that
// refuses) the game plays silent after one line on stderr, and no call here waits for the
// audio thread.
#pragma once

#include "platform/common/sound_mixer.h"
#include "platform/common/sound_synth.h"

#include <SDL.h>

// A player other than SDL's device: takes the bank once (false: no sound, with SDL_SetError
// saying why), then carries out the director's orders; `event` is what they answer
// (SoundEvent) and `frame` the director's clock in frames, for the player's log.
struct SdlAudioPlayer {
    bool (*open)(const SoundBank& bank, float level);
    void (*carry)(const SoundOrders& orders, int event, long long frame);
    void (*close)();
};

// Starts the sound: `player`, or without one SDL's default device with a small buffer.
// Call once video is up. `keptMuted`, `keptVolume`: how the player left the sound (the kit
// keeps that); KELMO_SOUND=off or on, when set, overrules the mute for this start.
void SdlAudio_Start(bool keptMuted = false, const SdlAudioPlayer* player = nullptr,
                    int keptVolume = SoundMixer_VolumeSteps);
// Closes the device. Safe to call without a start, and twice.
void SdlAudio_End();

// One frame of the game went by (the kits' pump).
void SdlAudio_Tick();
// The game stands still (focus lost, minimised, a hidden tab): the sound fades out, and
// what was playing is dropped.
void SdlAudio_SetStill(bool still);
void SdlAudio_ToggleMute();
bool SdlAudio_Muted();
// 0 .. SoundMixer_VolumeSteps (kept within them).
void SdlAudio_SetVolume(int volume);
void SdlAudio_StepVolume(int steps);
int SdlAudio_Volume();
// M: the window's mute key. Like the fullscreen keys it sets no pad bit.
bool SdlAudio_IsMuteKey(const SDL_KeyboardEvent& key);
// [ and ], by their place on the keyboard (whatever the layout prints on them): the volume a
// step down (-1) or up (+1), held keys repeating; 0 for any other key.
int SdlAudio_VolumeKeyStep(const SDL_KeyboardEvent& key);

// For tests and measurements: whether a device plays, what it granted, the director, the
// mixer feeding the device and the sounds.
bool SdlAudio_Playing();
const SDL_AudioSpec& SdlAudio_Granted();
const SoundDirector& SdlAudio_Director();
const SoundMixer& SdlAudio_Mixer();
const SoundBank& SdlAudio_Bank();
