// Keyboard and first game controller turned into the pad state and the Esc test.
#pragma once

#include <SDL.h>

// Forgets the taps the game has already seen: called at the start of every pump.
void Input_BeginFrame();
// Takes one event; events the input does not care about are ignored.
void Input_HandleEvent(const SDL_Event& event);
// Focus moves: keys held while away are dropped, controller state is read afresh.
void Input_FocusLost();
void Input_FocusGained();
// Closes the controller and clears every held and latched bit.
void Input_Release();
