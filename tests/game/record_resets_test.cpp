// The three resets of the game record: which fields each one sets and which it leaves.
#include "main/scenes.h"
#include "display/images.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "harness/game_fixture.h"
#include "platform/scripted/scripted_kit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int Keep = -12345; // "this reset leaves the field as it was"

// One integer field and its expected value after each reset. The member pointer lets the same
// table drive both the scrambling and the checking.
struct FieldCase {
    const char* name;
    int BlocksGame::*field;
    int create, title, nextBlock;
};

// Like FieldCase for flags; the expectations are int so that Keep fits beside 0 and 1.
struct FlagCase {
    const char* name;
    bool BlocksGame::*flag;
    int create, title, nextBlock; // 0, 1 or Keep
};

// Read a row across the resets: Score is 0 after Create and after Title, while the next block
// leaves it alone. None of the expected values is 777, the scrambled one, so a skipped write shows
// up.
const FieldCase IntCases[] = {
    {"Count_ClearedRows", &BlocksGame::Count_ClearedRows, 0, 0, 0},
    {"TextColor", &BlocksGame::TextColor, 0xffffff, Keep, Keep},
    {"Counter_PushOneMove", &BlocksGame::Counter_PushOneMove, 0, Keep, Keep},
    {"Count_Landing", &BlocksGame::Count_Landing, 0, 0, 0},
    {"Limit_Landing", &BlocksGame::Limit_Landing, 30, 30, 30},
    {"Count_Drop", &BlocksGame::Count_Drop, 0, 0, 0},
    {"Interval_Drop", &BlocksGame::Interval_Drop, 15, 15, 15},
    {"Count_Pause", &BlocksGame::Count_Pause, 0, 0, 0},
    {"Limit_Pause", &BlocksGame::Limit_Pause, 30, 30, 30},
    {"BlocksRotation", &BlocksGame::BlocksRotation, 0, 0, 0},
    {"BlocksPosition_X", &BlocksGame::BlocksPosition_X, 4, 4, 4},
    {"BlocksPosition_Y", &BlocksGame::BlocksPosition_Y, 0, 0, 0},
    {"Score", &BlocksGame::Score, 0, 0, Keep},
    {"BlockType_Now", &BlocksGame::BlockType_Now, Keep, Keep, Keep},
    {"BlockType_Next1", &BlocksGame::BlockType_Next1, Keep, Keep, Keep},
    {"InputBits", &BlocksGame::InputBits, Keep, Keep, Keep},
};

const FlagCase FlagCases[] = {
    {"Flag_FirstBlock", &BlocksGame::Flag_FirstBlock, 1, 1, Keep},
    {"Flag_PreviewStale", &BlocksGame::Flag_PreviewStale, 1, 1, Keep},
    {"Flag_QueueAdvanced", &BlocksGame::Flag_QueueAdvanced, 0, 0, Keep},
    {"Flag_AdvanceBlock", &BlocksGame::Flag_AdvanceBlock, 0, 0, Keep},
    {"Flag_CheckRows", &BlocksGame::Flag_CheckRows, 0, 0, Keep},
    {"Flag_CollapseRows", &BlocksGame::Flag_CollapseRows, 0, 0, Keep},
    {"Flag_DropStep", &BlocksGame::Flag_DropStep, 0, 0, Keep},
    {"Flag_GameOver", &BlocksGame::Flag_GameOver, 0, 0, Keep},
    {"Flag_RotateHeld", &BlocksGame::Flag_RotateHeld, 0, 0, Keep},
    {"Flag_SideFresh", &BlocksGame::Flag_SideFresh, 0, 0, Keep},
    {"Flag_LockRequest", &BlocksGame::Flag_LockRequest, 0, 0, Keep},
    {"Flag_Resting", &BlocksGame::Flag_Resting, 0, 0, Keep},
    {"Flag_ResetPending", &BlocksGame::Flag_ResetPending, 0, 0, Keep},
    {"Flag_Pause", &BlocksGame::Flag_Pause, 0, 0, Keep},
    // The load-failure flags outlive every reset (set by the loads in Create).
    {"Flag_TileLoadError", &BlocksGame::Flag_TileLoadError, Keep, Keep, Keep},
    {"Flag_FrameLoadError", &BlocksGame::Flag_FrameLoadError, Keep, Keep, Keep},
};

// A record and grids full of values no reset would write.
void Scramble(BlocksGame& game)
{
    // The byte fill must come first, or it would overwrite the 777 and true that the checks rely
    // on.
    std::memset(&game, 0x5a, sizeof game);
    for (const FieldCase& c : IntCases)
        game.*(c.field) = 777;
    for (const FlagCase& c : FlagCases)
        game.*(c.flag) = true;
    for (int r = 0; r < Grid_Rows; ++r)
        for (int col = 0; col < Grid_Columns; ++col) {
            // Each grid gets its own non-zero value, so an emptied grid can be told from a kept
            // one; the test looks for this 3 where Field must survive.
            Field[r][col] = 3;
            Field_DrawLanded[r][col] = 4;
            Field_DrawBlocks[r][col] = 5;
        }
}

// Compares the whole grid, border cells included, and stops at the first difference.
bool GridIs(const int grid[Grid_Rows][Grid_Columns], int value)
{
    for (int r = 0; r < Grid_Rows; ++r)
        for (int c = 0; c < Grid_Columns; ++c)
            if (grid[r][c] != value)
                return false;
    return true;
}

enum Reset { Create, Title, NextBlock };

void RunReset(Reset reset, BlocksGame& game)
{
    switch (reset) {
    case Create: BlocksGame_Create(game); break;
    case Title: BlocksGame_ResetForTitle(game); break;
    case NextBlock: BlocksGame_ResetForNextBlock(game); break;
    }
}

class RecordResets : public ::testing::TestWithParam<Reset> {
protected:
    // Runs before each parameter's test, so module state left by one reset does not reach the
    // next.
    void SetUp() override { ZeroProcessState(); }
};

TEST_P(RecordResets, SetExactlyTheirFields)
{
    // The order matters: scramble, run a single reset, then compare. Anything still holding its
    // scrambled value was not written by that reset.
    const Reset reset = GetParam();
    BlocksGame game;
    Scramble(game);
    RunReset(reset, game);

    for (const FieldCase& c : IntCases) {
        // Picks the table column for this reset. For Score, NextBlock selects Keep and so expects
        // 777, while Title expects 0.
        const int expected = reset == Create ? c.create : reset == Title ? c.title : c.nextBlock;
        EXPECT_EQ(game.*(c.field), expected == Keep ? 777 : expected) << c.name;
    }
    for (const FlagCase& c : FlagCases) {
        int expected = reset == Create ? c.create : reset == Title ? c.title : c.nextBlock;
        // Create performs the loads itself, so for it the table's Keep does not apply to these two
        // flags.
        if (reset == Create && (c.flag == &BlocksGame::Flag_TileLoadError || c.flag == &BlocksGame::Flag_FrameLoadError))
            expected = 0; // every image loads on the scripted kit
        // Keep has to be tested before the comparison with 1, which would otherwise turn it into
        // false.
        EXPECT_EQ(game.*(c.flag), expected == Keep ? true : expected == 1) << c.name;
    }
    // Both draw grids must be emptied by every reset, whatever happens to Field.
    EXPECT_TRUE(GridIs(Field_DrawLanded, 0));
    EXPECT_TRUE(GridIs(Field_DrawBlocks, 0));
    // Create finds Field as the process started; the title empties it; the next block keeps it.
    EXPECT_TRUE(GridIs(Field, reset == Title ? 0 : 3));
}

INSTANTIATE_TEST_SUITE_P(EachReset, RecordResets, ::testing::Values(Create, Title, NextBlock),
    [](const ::testing::TestParamInfo<Reset>& info) {
        // The returned text ends the test's name, as in
        // EachReset/RecordResets.SetExactlyTheirFields/Title, and can be used to filter for one
        // reset.
        return std::string(info.param == Create ? "Create" : info.param == Title ? "Title" : "NextBlock");
    });

// Starts the game once per case with at most one image failing. Only the tile strip and the field
// frame raise a flag, each its own; a missing overlay or result image leaves both false.
TEST(RecordLoads, FailureFlagsFollowTheEssentialImagesOnly)
{
    struct Case {
        const char* missing;
        bool tileError, frameError;
    } cases[] = {
        {nullptr, false, false},
        {"tetblock.bmp", true, false},
        {"FieldFrame.png", false, true},
        {"gameover.png", false, false},
        {"tetblockover.bmp", false, false},
        {"Result.bmp", false, false},
    };
    for (const Case& c : cases) {
        ZeroProcessState();
        // The failure must be set up before Game_StartUp, which loads the images; the null case
        // fails none.
        if (c.missing)
            ScriptedKit_FailLoad(c.missing);
        BlocksGame game{};
        Game_StartUp(game);
        EXPECT_EQ(game.Flag_TileLoadError, c.tileError) << (c.missing ? c.missing : "none");
        EXPECT_EQ(game.Flag_FrameLoadError, c.frameError) << (c.missing ? c.missing : "none");
        // The flags survive the resets that follow.
        BlocksGame_ResetForTitle(game);
        BlocksGame_ResetForNextBlock(game);
        EXPECT_EQ(game.Flag_TileLoadError, c.tileError);
        EXPECT_EQ(game.Flag_FrameLoadError, c.frameError);
    }
}

// Draws each tile handle by itself and reads back which image and which tile index the scripted
// kit recorded: handle k must be tile k of tetblock.bmp.
TEST(RecordLoads, TilesAreCutFromOneStripLeftToRight)
{
    ZeroProcessState();
    BlocksGame game{};
    Game_StartUp(game);
    for (int k = 0; k < Tile_Count; ++k) {
        // A new frame for each tile keeps its draw at index 0, and the count is asserted before
        // that entry is read.
        ScriptedKit_BeginFrame();
        Kit_DrawImage(0, 0, Image_Tiles[k]);
        ASSERT_EQ(ScriptedKit_DrawCount(), 1);
        EXPECT_STREQ(ScriptedKit_Draw(0).image, "tetblock.bmp");
        EXPECT_EQ(ScriptedKit_Draw(0).tile, k);
    }
}

} // namespace
