// Playing the game headless: start a game, run frames with pad scripts, put a chosen block
// in play.
#pragma once

#include <cstdint>

struct BlocksGame;

// Everything back to zero, the random source seeded, start-up, and one title frame with Z
// alone: the next frame body is the game's first frame.
void Play_StartGame(BlocksGame& game, std::uint32_t seed);
// One frame body with this pad state; its draws are recorded.
void Play_Frame(BlocksGame& game, int pad);
// Puts a block in play as if it had just entered: its type, rotation and box position, with
// its rotation set and shape loaded. The queue behind it starts with `next1` (whose preview is
// built) and holds four different types. Counters and the other flags stay as they are, so
// called right after Play_StartGame the block is in the state of a game's first block.
void Play_PlaceBlock(BlocksGame& game, int type, int rotation, int row, int column, int next1);

// Reads a pad script into one pad state per frame. Tokens are separated by blanks; each is
// KEYS or KEYS*FRAMES, KEYS being letters among D L R U Z X (Down, Left, Right, Up, Z, X) or
// '-' for nothing held. Returns the number of frames, or -1 on a bad token or too many frames.
int Pads_FromScript(const char* script, int* pads, int capacity);
