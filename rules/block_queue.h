// Dealing blocks: the active type and three queued types, always four different types.
#pragma once

struct BlocksGame;

void UpdateQueue(BlocksGame& game);
void LoadBlockSet_Now(BlocksGame& game);
void LoadBlockSet_Next(BlocksGame& game);
// True in every frame in which the active shape, put at the entry position, overlaps a
// landed cell; each true answer ends the game.
bool CheckSpawnOverlap(BlocksGame& game);
