/*
 * Puts the record into its starting state at three moments: creation, each title frame and each
 * next block. All three share the position and counter reset, which also clears the two drawing
 * grids; the first two reset the flags and the score as well.
 */
#include "model/blocks_game.h"

#include "model/grids.h"
#include "platform/kit.h"

namespace {

// Position and counters, the part every reset shares.
void ResetBlockState(BlocksGame& game)
{
    game.BlocksPosition_X = BlocksGame_EntryColumn;
    game.BlocksPosition_Y = BlocksGame_EntryRow;
    game.BlocksRotation = BlocksGame_EntryRotation;
    game.Count_Drop = 0;
    game.Count_Landing = 0;
    game.Count_Pause = 0;
    game.Count_ClearedRows = 0;
    game.Interval_Drop = 15;
    game.Limit_Landing = 30;
    game.Limit_Pause = 30;
    Grid_Clear(Field_DrawLanded);
    Grid_Clear(Field_DrawBlocks);
}

void ResetPlayFlags(BlocksGame& game)
{
    game.Flag_FirstBlock = true;
    game.Flag_PreviewStale = true;
    game.Flag_QueueAdvanced = false;
    game.Flag_AdvanceBlock = false;
    game.Flag_CheckRows = false;
    game.Flag_CollapseRows = false;
    game.Flag_DropStep = false;
    game.Flag_GameOver = false;
    game.Flag_RotateHeld = false;
    game.Flag_SideFresh = false;
    game.Flag_LockRequest = false;
    game.Flag_Resting = false;
    game.Flag_ResetPending = false;
    game.Flag_Pause = false;
    game.Score = 0;
}

} // namespace

void BlocksGame_Create(BlocksGame& game)
{
    ResetPlayFlags(game);
    ResetBlockState(game);
    game.TextColor = Kit_Color(255, 255, 255);
    // Not part of the shared resets, so its value carries over from block to block and through the
    // title.
    game.Counter_PushOneMove = 0;
    game.Flag_TileLoadError = false;
    game.Flag_FrameLoadError = false;
}

void BlocksGame_ResetForTitle(BlocksGame& game)
{
    ResetPlayFlags(game);
    ResetBlockState(game);
    // Landed cells are emptied here alone; the other two functions leave Field as it is.
    Grid_Clear(Field);
}

void BlocksGame_ResetForNextBlock(BlocksGame& game)
{
    ResetBlockState(game);
}
