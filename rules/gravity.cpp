/*
 * Moves the active block down on a timer, times its rest, writes it into the landed grid and
 * pauses play. A lock sets Flag_CheckRows for row clearing and Flag_Pause, which halts DropBlocks
 * and LandBlocks until PauseTick ends it. It also sets Flag_ResetPending, on which AfterLockMarks
 * asks for the next block.
 */
#include "rules/gravity.h"

#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "rules/fit_tests.h"

void DropBlocks(BlocksGame& game)
{
    if (game.Flag_GameOver || game.Flag_Pause)
        return;
    // An interval of 3 would count three calls and step in the fourth; a step already due or a
    // resting block skips the wait.
    if (game.Count_Drop < game.Interval_Drop && !game.Flag_DropStep && !game.Flag_Resting) {
        ++game.Count_Drop;
        return;
    }
    game.Flag_DropStep = true;
    game.Count_Drop = 0;
    if (CanMoveDown(game)) {
        ++game.BlocksPosition_Y;
        game.Count_Drop = 0;
        game.Flag_DropStep = false;
    } else {
        // The step stays due, so the block falls as soon as the cells below it free up.
        game.Flag_Resting = true;
    }
}

void LandBlocks(BlocksGame& game)
{
    if (game.Flag_GameOver || game.Flag_Pause)
        return;
    // Tested afresh here, so a block that slides off a ledge loses its landing count.
    game.Flag_Resting = !CanMoveDown(game);
    if (!game.Flag_Resting) {
        game.Count_Landing = 0;
        return;
    }
    if (game.Count_Landing >= game.Limit_Landing) {
        game.Flag_LockRequest = true;
        game.Count_Landing = 0;
        LockBlocks(game);
        return;
    }
    if (game.InputBits & Pad_Down) {
        game.Flag_LockRequest = true;
        game.Count_Landing = 0;
        LockBlocks(game);
    }
    ++game.Count_Landing;
}

void LockBlocks(BlocksGame& game)
{
    if (!game.Flag_LockRequest) {
        game.Flag_CheckRows = false;
        game.Flag_LockRequest = false;
        return;
    }
    // Blank box cells are skipped, or they would erase landed cells that the box overlaps.
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j) {
            const int row = game.BlocksPosition_Y + i;
            const int column = game.BlocksPosition_X + j;
            // The last fit test placed every cell inside the well; the guard keeps a
            // broken record from writing past the grid.
            if (Blocks_Now[i][j] != Cell_Empty && row >= 0 && row < Grid_Rows && column >= 0
                && column < Grid_Columns)
                Field[row][column] = Blocks_Now[i][j];
        }
    game.Flag_CheckRows = true;
    game.Flag_ResetPending = true;
    game.Flag_Pause = true;
    game.Flag_LockRequest = false;
}

void PauseTick(BlocksGame& game)
{
    if (!game.Flag_Pause)
        return;
    if (game.Count_Pause < game.Limit_Pause) {
        ++game.Count_Pause;
    } else {
        game.Count_Pause = 0;
        game.Flag_Pause = false;
    }
}

void AfterLockMarks(BlocksGame& game)
{
    if (!game.Flag_ResetPending)
        return;
    // Has to come after CheckRows and CollapseRows in the frame of the lock: clearing these marks
    // earlier would leave full rows standing.
    game.Flag_CheckRows = false;
    game.Flag_CollapseRows = false;
    game.Flag_AdvanceBlock = true;
    game.Flag_PreviewStale = true;
    game.Flag_Resting = false;
}
