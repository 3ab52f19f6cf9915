// Keyboard and first game controller turned into the pad state and the Esc test.
#pragma once

#include <SDL.h>

// Forgets the taps the game has already seen: called at the start of every pump.
void SdlInput_BeginFrame();
// Takes one event; events the input does not care about are ignored.
void SdlInput_HandleEvent(const SDL_Event& event);
// True once for each press of the pad's mute chord (Back and Y together) since the last
// call: the kit mutes or unmutes, as for the M key.
bool SdlInput_TakeMuteChord();
// The pad's volume chords (Back with the left or right shoulder) pressed since the last call:
// steps down (negative) or up; the kit hands them to the sound.
int SdlInput_TakeVolumeSteps();
// Focus moves: keys held while away are dropped, controller state is read afresh.
void SdlInput_FocusLost();
void SdlInput_FocusGained();
// Closes the controller and clears every held and latched bit; the keys give the pad again.
void SdlInput_Release();

// A replay played back: from now on Kit_PadState gives `pad`, whatever the keys and the
// controller hold (they still quit through Kit_EscHeld). -1 gives the pad back to them.
void SdlInput_ReplayPad(int pad);

// The first key in the table that gives `bit` (SDL_SCANCODE_UNKNOWN for none): what a test or a
// bench presses to stand for a player.
SDL_Scancode SdlInput_KeyFor(int bit);
