// Fit tests: may the active block move or turn? Each rebuilds the collision grid first, so
// it always sees the current landed cells.
#pragma once

struct BlocksGame;

// Field_Hit = Field plus walls (columns 0 and 11) and floor (rows 21 to 25).
void BuildHitField();
// The lowest shape row of Blocks_Now holding a cell; 0 for an empty shape.
int LowestBlockRow();
bool CanMoveDown(const BlocksGame& game);
bool CanMoveLeft(const BlocksGame& game);
bool CanMoveRight(const BlocksGame& game);
// Tests Blocks_Spin where the active block stands.
bool CanSpin(const BlocksGame& game);
