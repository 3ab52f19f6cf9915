// Full rows are emptied and scored in the frame of the lock, and the gaps closed.
#pragma once

struct BlocksGame;

// Points for 1 to 4 rows emptied by one lock.
extern const int ScoreTable[5];

void CheckRows(BlocksGame& game);
void CollapseRows(BlocksGame& game);
