#include "rules/row_clearing.h"

#include "model/blocks_game.h"
#include "model/grids.h"

const int ScoreTable[5] = {0, 100, 200, 600, 1000};

namespace {

bool RowEmpty(int row)
{
    for (int c = 0; c < Grid_Columns; ++c)
        if (Field[row][c] != Cell_Empty)
            return false;
    return true;
}

} // namespace

void CheckRows(BlocksGame& game)
{
    if (game.Flag_GameOver)
        return;
    int rows = 0;
    if (game.Flag_CheckRows) {
        for (int r = Well_BottomRow; r >= 0; --r) {
            int filled = 0;
            for (int c = Well_FirstColumn; c <= Well_LastColumn; ++c)
                if (Field[r][c] != Cell_Empty)
                    ++filled;
            if (filled == 0)
                break; // nothing lies above an empty row
            if (filled == Well_Columns) {
                for (int c = 0; c < Grid_Columns; ++c)
                    Field[r][c] = Cell_Empty;
                ++rows;
            }
        }
    }
    if (rows > 0) {
        // One block spans at most four rows, so at most four can fill at once.
        game.Score += ScoreTable[rows < 4 ? rows : 4];
        game.Count_ClearedRows = rows;
        game.Flag_CollapseRows = true;
        game.Flag_CheckRows = false;
        return;
    }
    game.Flag_CollapseRows = false;
    game.Flag_CheckRows = false;
}

void CollapseRows(BlocksGame& game)
{
    if (game.Flag_GameOver)
        return;
    if (game.Flag_CollapseRows) {
        // An emptied row is known by being empty: nothing else leaves a gap under the stack.
        int r = Well_BottomRow;
        while (game.Count_ClearedRows > 0 && r >= 0) {
            if (!RowEmpty(r)) {
                --r;
                continue;
            }
            --game.Count_ClearedRows;
            for (int k = r; k >= 1; --k)
                for (int c = 0; c < Grid_Columns; ++c)
                    Field[k][c] = Field[k - 1][c];
            for (int c = 0; c < Grid_Columns; ++c)
                Field[0][c] = Cell_Empty;
        }
    }
    game.Flag_CollapseRows = false;
}
