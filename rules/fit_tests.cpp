/*
 * Decides whether the active block may go down, left or right, or take the turned shape in
 * Blocks_Spin. Each test rebuilds Field_Hit, a copy of the landed cells with walls and floor drawn
 * in, so that edges and landed blocks are met by the same cell lookup. The move tests look one
 * cell ahead of each filled cell, while the turn test looks at the cells the shape would cover.
 * They change neither the block's position nor Field.
 */
#include "rules/fit_tests.h"

#include "model/blocks_game.h"
#include "model/grids.h"

namespace {

// The neighbour tests only look at cells that lie on the grid; a shape inside the well
// never reaches past it, so this guard changes no answer.
bool HitAt(int row, int column)
{
    if (row < 0 || row >= Grid_Rows || column < 0 || column >= Grid_Columns)
        return false;
    return Field_Hit[row][column] != Cell_Empty;
}

} // namespace

void BuildHitField()
{
    // The copy comes first, since it would wipe out walls and floor drawn before it.
    for (int r = 0; r < Grid_Rows; ++r)
        for (int c = 0; c < Grid_Columns; ++c)
            Field_Hit[r][c] = Field[r][c];
    for (int r = 0; r < Grid_Rows; ++r) {
        Field_Hit[r][0] = Cell_Wall;
        Field_Hit[r][Grid_Columns - 1] = Cell_Wall;
    }
    for (int r = Well_Rows; r < Grid_Rows; ++r)
        for (int c = 0; c < Grid_Columns; ++c)
            Field_Hit[r][c] = Cell_Wall;
}

int LowestBlockRow()
{
    // Rows are scanned downwards, so the last filled one wins: cells in rows 1 and 2 give 2.
    int lowest = 0;
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j)
            if (Blocks_Now[i][j] != Cell_Empty)
                lowest = i;
    return lowest;
}

bool CanMoveDown(const BlocksGame& game)
{
    const int x = game.BlocksPosition_X;
    const int y = game.BlocksPosition_Y;
    BuildHitField();
    // Catches a block already in the floor. The loop below skips cells whose next row is off the
    // grid, and would call a block at the very bottom free to fall. A block resting with its
    // lowest cell on row 20 passes here and is stopped in the loop by the floor at row 21.
    if (y + LowestBlockRow() >= Well_Rows)
        return false;
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j)
            if (Blocks_Now[i][j] != Cell_Empty && x + j + 1 >= 0 && y + i + 1 < Grid_Rows
                && HitAt(y + i + 1, x + j))
                return false;
    return true;
}

bool CanMoveLeft(const BlocksGame& game)
{
    const int x = game.BlocksPosition_X;
    const int y = game.BlocksPosition_Y;
    int leftmost = 0;
    bool found = false;
    // Columns are scanned from the left and the first one with a cell ends both loops, because a
    // shape may have empty columns at its edge.
    for (int j = 0; j < Shape_Size && !found; ++j)
        for (int i = 0; i < Shape_Size; ++i)
            if (Blocks_Now[i][j] != Cell_Empty) {
                leftmost = j;
                found = true;
                break;
            }
    BuildHitField();
    // The shape's own edge counts, not x: with x = 0 and leftmost = 1 the block stands in column
    // 1. The loop below then finds the wall in column 0 and refuses the move.
    if (x + leftmost < Well_FirstColumn)
        return false;
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j)
            if (Blocks_Now[i][j] != Cell_Empty && x + j - 1 >= 0 && y + i >= 0
                && HitAt(y + i, x + j - 1))
                return false;
    return true;
}

bool CanMoveRight(const BlocksGame& game)
{
    const int x = game.BlocksPosition_X;
    const int y = game.BlocksPosition_Y;
    int rightmost = 0;
    bool found = false;
    // The mirror of the scan in CanMoveLeft, from the right: x = 8 and rightmost = 2 put the edge
    // in column 10, and the loop below meets the wall in column 11.
    for (int j = Shape_Size - 1; j >= 0 && !found; --j)
        for (int i = 0; i < Shape_Size; ++i)
            if (Blocks_Now[i][j] != Cell_Empty) {
                rightmost = j;
                found = true;
                break;
            }
    BuildHitField();
    if (x + rightmost > Well_LastColumn)
        return false;
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j)
            if (Blocks_Now[i][j] != Cell_Empty && x + j + 1 < Grid_Columns && y + i >= 0
                && HitAt(y + i, x + j + 1))
                return false;
    return true;
}

// Blocks_Spin must hold the turned shape before the call. The shape is tried only where the block
// stands, with no shift sideways to make it fit.
bool CanSpin(const BlocksGame& game)
{
    BuildHitField();
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j) {
            if (Blocks_Spin[i][j] == Cell_Empty)
                continue;
            const int c = game.BlocksPosition_X + j;
            const int r = game.BlocksPosition_Y + i;
            // The column and row limits come before the Field_Hit lookup, which has no bounds
            // check of its own, unlike HitAt.
            if (c < Well_FirstColumn || c > Well_LastColumn)
                return false;
            if (r >= Grid_Rows - 1)
                return false;
            // Cells above the grid have nothing to hit, so a block may turn while partly above the
            // top, but its columns have already been held to the well.
            if (r < 0)
                continue;
            if (Field_Hit[r][c] != Cell_Empty)
                return false;
        }
    return true;
}
