// The page's side of the sound. The page plays it with Web Audio's own nodes (sound.js):
// the bank goes to the page once at start, copied into AudioBuffers on the page's audio
// context, and every order the shared director gives (platform/common/sound_mixer.h) is
// carried out there in the browser frame that asked for it; SDL's audio device, and with it
// a callback on the main thread, is never opened.
//
// The Sound button (sound.js) keeps the player's choice in the browser and hands it to the
// kit at start (Module.kelmoSoundMuted); M and the pad's chord change it inside the game, and
// the page is told (Module.onKelmoSound) to show it and keep it. The page mutes and unmutes
// through kelmo_set_sound_muted, and says through kelmo_sound_still when the player has
// left, so that the sound fades out before the page suspends its context.
#pragma once

#include "platform/sdl/sdl_audio.h"

// The page's player, for SdlAudio_Start.
extern const SdlAudioPlayer WebSound_Player;
// What the page kept: true when the player left the sound muted; the volume.
bool WebSound_KeptMuted();
int WebSound_KeptVolume();
// Tells the page the sound's state (muted, the volume) when it is not the one the page was
// told last.
void WebSound_Tell();
