// Gravity, landing, lock and the pause after every lock.
#pragma once

struct BlocksGame;

// One row down every 16 frames, or at once when a step is due.
void DropBlocks(BlocksGame& game);
// Counts the frames the block rests and locks it after the landing delay, or at once
// when Down is held.
void LandBlocks(BlocksGame& game);
// Writes the active block into Field when a lock was requested.
void LockBlocks(BlocksGame& game);
// While the post-lock pause runs: count it up, or end it.
void PauseTick(BlocksGame& game);
// While a next-block reset is pending: ask for the next block and a fresh preview.
void AfterLockMarks(BlocksGame& game);
