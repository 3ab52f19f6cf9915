// The pad states of a made-up player, for measuring replay sizes: not a game that plays
// well, but one whose pad changes come as a real player's do. For each block it pauses,
// turns with Z or X, moves with taps of a side key or one held key that auto-repeats, and
// mostly soft-drops with Down held, now and then tapping a side key meanwhile; a few presses
// come together in one frame. About 7 to 8 pad changes a second.
#pragma once

#include <cstdint>
#include <vector>

// About `minutes` of play after a title screen left with Z, then a Z on the result screen.
std::vector<int> SimulatedPlay_Pads(std::uint32_t seed, int minutes);
// Changes of the pad state a second in `pads`, at 60 frames a second.
double SimulatedPlay_ChangeRate(const std::vector<int>& pads);
