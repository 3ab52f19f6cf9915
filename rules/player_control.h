// The player's rotations, side moves and soft drop.
#pragma once

struct BlocksGame;

// One rotation per press of Z (forward) or X (back); Z wins when both are held.
void RotationKeys(BlocksGame& game);
void Rotate_Forward(BlocksGame& game);
void Rotate_Back(BlocksGame& game);
// Down steps one row per frame; Left or Right moves at the first press, then after a
// delay every frame.
void MoveBlocks(BlocksGame& game);
