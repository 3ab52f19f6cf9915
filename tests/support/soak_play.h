// The soak's games: whole runs under many seeds, played by random keys, by a pad held all
// game, or by a simple bot that clears rows. The invariant soak checks the game's invariants
// after every frame of them; the rules guard pins a digest of their every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct BlocksGame;

// Who plays a soak game: a pad held all game (0 or more), or one of these.
constexpr int SoakPlay_RandomKeys = -1;
constexpr int SoakPlay_ByBot = -2;

// The pads held for a whole game.
extern const int SoakPlay_HeldPads[];
extern const int SoakPlay_HeldCount;

struct SoakGame {
    std::uint32_t seed;
    int player;
};

// The fixed set: 60 games of random keys, each held pad three times, 10 bot games.
std::vector<SoakGame> SoakPlay_FixedGames();

// One run on the scripted kit from start-up (everything zeroed, the random source seeded)
// to the second frame of the result screen, or 8,000 game frames. `afterFrame` sees each
// frame as it ends, counted from 1, and stops the run by returning false. True when the run
// reached its end on the result screen.
bool SoakPlay_Game(const SoakGame& soak, BlocksGame& game, const std::function<bool(int frame)>& afterFrame);
