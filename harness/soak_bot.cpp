/*
 * Picks a landing spot once, then steers to it over many frames. Plan tries four rotations across
 * the columns at the block's current row, and Cost simulates each drop. Next turns first, then
 * moves sideways, then holds Down. A plan stands until Next sees Flag_Pause or Flag_GameOver set.
 */
#include "harness/soak_bot.h"

#include "model/block_table.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"

namespace {

// Only the shape's filled cells are tested, so its empty columns may hang over a wall; that is why
// Plan can try column -1.
bool Fits(int type, int rotation, int row, int column)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            if (BlockTable[BlockTable_Base[type] + i][Rotation_Offset[rotation] + j] == 0)
                continue;
            const int r = row + i, c = column + j;
            if (r < 0 || r > 20 || c < 1 || c > 10 || Field[r][c] != 0)
                return false;
        }
    return true;
}

// The stack's quality with the block dropped at (rotation, column); lower is better.
double Cost(int type, int rotation, int column, int fromRow)
{
    // The block must already fit at fromRow, as Plan checks; otherwise the writes into cells could
    // fall outside the array.
    int row = fromRow;
    while (Fits(type, rotation, row + 1, column))
        ++row;
    int cells[21][12];
    for (int r = 0; r <= 20; ++r)
        for (int c = 0; c < 12; ++c)
            cells[r][c] = Field[r][c];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (BlockTable[BlockTable_Base[type] + i][Rotation_Offset[rotation] + j] != 0)
                cells[row + i][column + j] = 1;
    int full = 0, holes = 0, heights = 0, bumps = 0, previous = -1;
    for (int r = 0; r <= 20; ++r) {
        int n = 0;
        for (int c = 1; c <= 10; ++c)
            n += cells[r][c] != 0;
        // Full rows are counted but not removed, so heights and holes still include them.
        full += n == 10;
    }
    for (int c = 1; c <= 10; ++c) {
        // 21 marks an empty column, height 0; a topmost cell on row 18 gives height 3.
        int top = 21;
        for (int r = 20; r >= 0; --r)
            if (cells[r][c] != 0)
                top = r;
        for (int r = top + 1; r <= 20; ++r)
            holes += cells[r][c] == 0;
        heights += 21 - top;
        if (previous >= 0)
            bumps += previous > 21 - top ? previous - (21 - top) : 21 - top - previous;
        previous = 21 - top;
    }
    // A full row earns 7.6 and a hole costs 3.6, so one row outweighs two holes.
    return 0.51 * heights - 0.76 * full * 10 + 3.6 * holes + 0.18 * bumps;
}

} // namespace

int SoakBot::Next(const BlocksGame& g)
{
    if (g.Flag_Pause || g.Flag_GameOver) {
        planned_ = false;
        return 0;
    }
    if (!planned_)
        Plan(g);
    if (random_() % 100 < static_cast<unsigned>(noise_))
        return static_cast<int>(random_() % 64);
    int pad = Pad_Down;
    if (released_) {
        if (g.BlocksRotation != rotation_)
            pad = Pad_Z;
        else if (g.BlocksPosition_X < column_)
            pad = Pad_Right;
        else if (g.BlocksPosition_X > column_)
            pad = Pad_Left;
    } else {
        pad = 0; // a frame with nothing held, so the next press acts at once
    }
    // Down alone counts as released. Two columns to the right therefore go Right, 0, Right, 0,
    // then Down.
    released_ = pad == 0 || pad == Pad_Down;
    return pad;
}

void SoakBot::Plan(const BlocksGame& g)
{
    planned_ = true;
    released_ = true;
    // Remains the target when nothing fits, so Next just holds Down.
    rotation_ = g.BlocksRotation;
    column_ = g.BlocksPosition_X;
    double best = 1e9;
    for (int r = 0; r < 4; ++r)
        for (int c = -1; c <= 9; ++c)
            if (Fits(g.BlockType_Now, r, g.BlocksPosition_Y, c)) {
                const double cost = Cost(g.BlockType_Now, r, c, g.BlocksPosition_Y);
                // On a tie the earlier candidate stays: lower rotation first, then the column
                // further left.
                if (cost < best) {
                    best = cost;
                    rotation_ = r;
                    column_ = c;
                }
            }
}
