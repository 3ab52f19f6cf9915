// The page's side of the sound: the Sound button (sound.js) keeps the player's choice in the
// browser and hands it to the kit at start (Module.kelmoSoundMuted); M and the pad's chord
// change it inside the game, and the page is told (Module.onKelmoSound) to show it and keep
// it. The page mutes and unmutes through kelmo_set_sound_muted.
#pragma once

// What the page kept: true when the player left the sound muted.
bool WebSound_KeptMuted();
// Tells the page the sound's state when it is not the one the page was told last.
void WebSound_Tell();
