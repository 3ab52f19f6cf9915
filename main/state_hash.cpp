#include "main/state_hash.h"

#include "main/scene_state.h"
#include "model/blocks_game.h"
#include "model/grids.h"

namespace {

// Each value goes in as one 32-bit word, the way FNV-1a takes bytes: one word that differs
// always changes the hash, and the record's padding is never read.
struct Fold {
    std::uint64_t hash = 0xcbf29ce484222325u;
    void Word(std::uint32_t word) { hash = (hash ^ word) * 0x100000001b3u; }
    void Int(int value) { Word(static_cast<std::uint32_t>(value)); }
    void Flag(bool value) { Word(value ? 1 : 0); }
    void Ints(const int* values, int count)
    {
        for (int i = 0; i < count; ++i)
            Int(values[i]);
    }
};

// The record's fields, one by one; a field added to the record must be added here.
static_assert(sizeof(BlocksGame) == 18 * sizeof(int) + 16 * sizeof(bool), "hash the record's new field");

} // namespace

std::uint64_t StateHash_Compute(const BlocksGame& g)
{
    Fold f;
    // Not the debug switch (a build setting that only draws), the colours (constants) or
    // the image handles (each kit numbers its own).
    f.Int(Scene);
    f.Int(FinalScore);
    f.Flag(Flag_GameOverShown);
    f.Flag(Flag_AssetError);

    f.Int(g.Count_ClearedRows);
    f.Int(g.TextColor);
    f.Int(g.BlockType_Now);
    f.Int(g.BlockType_Next1);
    f.Int(g.BlockType_Next2);
    f.Int(g.BlockType_Next3);
    f.Int(g.Counter_PushOneMove);
    f.Int(g.Count_Landing);
    f.Int(g.Limit_Landing);
    f.Int(g.Count_Drop);
    f.Int(g.Interval_Drop);
    f.Int(g.Count_Pause);
    f.Int(g.Limit_Pause);
    f.Int(g.BlocksRotation);
    f.Int(g.BlocksPosition_X);
    f.Int(g.BlocksPosition_Y);
    f.Int(g.Score);
    f.Int(g.InputBits);
    f.Flag(g.Flag_FirstBlock);
    f.Flag(g.Flag_PreviewStale);
    f.Flag(g.Flag_QueueAdvanced);
    f.Flag(g.Flag_AdvanceBlock);
    f.Flag(g.Flag_CheckRows);
    f.Flag(g.Flag_CollapseRows);
    f.Flag(g.Flag_DropStep);
    f.Flag(g.Flag_GameOver);
    f.Flag(g.Flag_RotateHeld);
    f.Flag(g.Flag_SideFresh);
    f.Flag(g.Flag_LockRequest);
    f.Flag(g.Flag_Resting);
    f.Flag(g.Flag_ResetPending);
    f.Flag(g.Flag_Pause);
    f.Flag(g.Flag_TileLoadError);
    f.Flag(g.Flag_FrameLoadError);

    f.Ints(&Field[0][0], Grid_Rows * Grid_Columns);
    f.Ints(&Field_Hit[0][0], Grid_Rows * Grid_Columns);
    f.Ints(&Field_DrawLanded[0][0], Grid_Rows * Grid_Columns);
    f.Ints(&Field_DrawBlocks[0][0], Grid_Rows * Grid_Columns);
    f.Ints(&Blocks_Now[0][0], Shape_Size * Shape_Size);
    f.Ints(&Blocks_Spin[0][0], Shape_Size * Shape_Size);
    f.Ints(&Blocks_Preview[0][0], Shape_Size * Shape_Size);
    f.Ints(BlockSet_Now, RotationSet_Size);
    f.Ints(BlockSet_Next, RotationSet_Size);
    return f.hash;
}
