// A 64-bit hash of the game's state: the scene state, the record, the grids, the shapes and
// the rotation sets. A replay keeps the hash after its last frame, and whoever plays it
// again must come to the same value.
#pragma once

#include <cstdint>

struct BlocksGame;

std::uint64_t StateHash_Compute(const BlocksGame& game);
