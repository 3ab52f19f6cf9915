/*
 * Deals the block types and keeps the active and preview shapes in step with them. Flags in
 * BlocksGame carry the work from one function to the next, so the order within a frame matters:
 * UpdateQueue, then LoadBlockSet_Now, then LoadBlockSet_Next. On an advance the active block takes
 * over the preview's rotation set, which must happen before the preview is rebuilt for the type
 * behind it.
 */
#include "rules/block_queue.h"

#include "model/block_table.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"

namespace {

// The queue and load functions return on this before touching a flag, so a request pending when
// the game pauses is still there when it resumes.
bool Frozen(const BlocksGame& game)
{
    return game.Flag_GameOver || game.Flag_Pause;
}

} // namespace

void UpdateQueue(BlocksGame& game)
{
    if (Frozen(game))
        return;
    // The flag stays set until LoadBlockSet_Now clears it; a second call before that would deal
    // again and use up more random numbers.
    if (game.Flag_FirstBlock) {
        // The order of draws is what makes a seed deal the same game every time.
        int type;
        // Rejected draws count too: 5, 4, 2 gives type 2 and uses three numbers of the sequence.
        do
            type = Kit_Random(6);
        while (type < 1 || type > 3); // the first block is the bar, the L or the J
        game.BlockType_Now = type;
        do
            type = Kit_Random(6);
        while (type == game.BlockType_Now);
        game.BlockType_Next1 = type;
        do
            type = Kit_Random(6);
        while (type == game.BlockType_Now || type == game.BlockType_Next1);
        game.BlockType_Next2 = type;
        do
            type = Kit_Random(6);
        while (type == game.BlockType_Now || type == game.BlockType_Next1 || type == game.BlockType_Next2);
        game.BlockType_Next3 = type;
        game.Flag_PreviewStale = true;
        game.Flag_QueueAdvanced = false;
    }
    // With 2 active and 5, 1, 4 queued, 5 becomes active, 1 and 4 move up, and the new last type
    // is drawn until it is none of 5, 1, 4. The 2 just played may come back at once.
    if (game.Flag_AdvanceBlock && !game.Flag_FirstBlock) {
        game.BlockType_Now = game.BlockType_Next1;
        game.BlockType_Next1 = game.BlockType_Next2;
        game.BlockType_Next2 = game.BlockType_Next3;
        int type;
        do
            type = Kit_Random(6);
        while (type == game.BlockType_Now || type == game.BlockType_Next1 || type == game.BlockType_Next2);
        game.BlockType_Next3 = type;
        game.Flag_QueueAdvanced = true;
    }
}

void LoadBlockSet_Now(BlocksGame& game)
{
    if (Frozen(game))
        return;
    // The first block is built from the table because no preview set has been loaded yet to take
    // over.
    if (game.Flag_FirstBlock && !game.Flag_AdvanceBlock) {
        RotationSet_FromTable(BlockSet_Now, game.BlockType_Now);
        Shape_FromSet(Blocks_Now, BlockSet_Now, 0);
        game.Flag_FirstBlock = false;
        game.Flag_PreviewStale = true;
    }
    if (!game.Flag_FirstBlock && game.Flag_AdvanceBlock && game.Flag_QueueAdvanced) {
        // BlockSet_Next still holds the type that has just become the active one.
        for (int k = 0; k < RotationSet_Size; ++k)
            BlockSet_Now[k] = BlockSet_Next[k];
        Shape_FromSet(Blocks_Now, BlockSet_Now, 0);
        // Ends the request; left set, it would make UpdateQueue shift the queue again in the next
        // frame.
        game.Flag_AdvanceBlock = false;
    }
    game.Flag_QueueAdvanced = false;
}

void LoadBlockSet_Next(BlocksGame& game)
{
    if (Frozen(game))
        return;
    if (game.Flag_PreviewStale) {
        // Only the first queued type gets a rotation set; the two behind it stay plain type
        // numbers until they move up.
        RotationSet_FromTable(BlockSet_Next, game.BlockType_Next1);
        Shape_FromSet(Blocks_Preview, BlockSet_Next, 0);
        game.Flag_PreviewStale = false;
    }
}

bool CheckSpawnOverlap(BlocksGame& game)
{
    // Always tested at the entry position, wherever the active block stands.
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j)
            if (Blocks_Now[i][j] != Cell_Empty && Field[BlocksGame_EntryRow + i][BlocksGame_EntryColumn + j] != Cell_Empty) {
                // There is no Frozen test here, so the answer stays true after the game is over
                // for as long as the overlap lasts.
                game.Flag_GameOver = true;
                return true;
            }
    return false;
}
