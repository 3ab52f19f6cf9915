// What a kit takes of the game to record and replay it (platform/kit_game.h): the restart
// that keeps the images, the score, the state hash and the frame body alone.
#include "display/images.h"
#include "main/frame_loop.h"
#include "main/scene_state.h"
#include "main/scenes.h"
#include "main/state_hash.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "platform/scripted/scripted_kit.h"
#include "harness/game_fixture.h"
#include "tests/support/play_fixture.h"
#include "harness/simulated_play.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Handles {
    int result, tile0, tile6, frame, gameOver, blockOver;
    bool operator==(const Handles& o) const
    {
        return result == o.result && tile0 == o.tile0 && tile6 == o.tile6 && frame == o.frame && gameOver == o.gameOver
            && blockOver == o.blockOver;
    }
};

Handles CurrentHandles()
{
    return {Image_Result, Image_Tiles[0], Image_Tiles[6], Image_FieldFrame, Image_GameOver, Image_BlockOver};
}

// The hash of every frame of a game played with `pads` on a record fresh from start-up.
std::vector<std::uint64_t> FreshRun(std::uint32_t seed, const std::vector<int>& pads, const char* failingImage)
{
    ZeroProcessState();
    if (failingImage)
        ScriptedKit_FailLoad(failingImage);
    Kit_SeedRandom(seed);
    static BlocksGame game;
    game = BlocksGame{};
    Game_StartUp(game);
    std::vector<std::uint64_t> hashes{StateHash_Compute(game)};
    for (int pad : pads) {
        Play_Frame(game, pad);
        hashes.push_back(StateHash_Compute(game));
    }
    return hashes;
}

// The same through the seam, from wherever the game stands, after a restart.
std::vector<std::uint64_t> RestartedRun(std::uint32_t seed, const std::vector<int>& pads)
{
    Kelmo_Restart();
    Kit_SeedRandom(seed);
    std::vector<std::uint64_t> hashes{Kelmo_StateHash()};
    for (int pad : pads) {
        ScriptedKit_SetPad(pad);
        ScriptedKit_BeginFrame();
        Kelmo_Frame();
        hashes.push_back(Kelmo_StateHash());
    }
    return hashes;
}

TEST(ReplaySeam, RestartPlaysEveryFrameAsAFreshStartWithoutLoadingImages)
{
    const std::vector<int> pads = SimulatedPlay_Pads(11, 1);
    for (const char* failing : {static_cast<const char*>(nullptr), "tetblock.bmp", "FieldFrame.png", "gameover.png"}) {
        SCOPED_TRACE(failing ? failing : "every image loads");
        const std::vector<std::uint64_t> fresh = FreshRun(11, pads, failing);

        ZeroProcessState();
        if (failing)
            ScriptedKit_FailLoad(failing);
        Kit_SeedRandom(11);
        ASSERT_EQ(Kelmo_Start(), 0);
        const Handles loaded = CurrentHandles();
        // Played on, then back to the start twice: from the middle of a game and from its end.
        RestartedRun(11, std::vector<int>(pads.begin(), pads.begin() + static_cast<long>(pads.size() / 2)));
        EXPECT_TRUE(RestartedRun(11, pads) == fresh);
        EXPECT_TRUE(RestartedRun(11, pads) == fresh);
        EXPECT_TRUE(CurrentHandles() == loaded) << "a restart loads no image";
        EXPECT_EQ(Flag_AssetError, failing != nullptr && std::string(failing) != "gameover.png");
    }
}

TEST(ReplaySeam, TheScoreIsTheFinalOneOnceTheResultShows)
{
    ZeroProcessState();
    ASSERT_EQ(Kelmo_Start(), 0);
    Kelmo_Restart();
    EXPECT_EQ(Kelmo_Score(), 0);
    // The record is the frame loop's own and the seam only reads it: the test sets it through a cast.
    BlocksGame& record = const_cast<BlocksGame&>(Kelmo_Record());
    struct Case {
        int scene, finalScore, recordScore, score;
    };
    const Case cases[] = {
        {Scene_Title, 0, 0, 0},
        {Scene_Game, 0, 1200, 1200},
        {Scene_Game, 900, 1200, 1200},
        {Scene_Result, 1200, 1200, 1200},
        {Scene_Result, 1200, 0, 1200},
    };
    for (const Case& c : cases) {
        Scene = c.scene;
        FinalScore = c.finalScore;
        record.Score = c.recordScore;
        EXPECT_EQ(Kelmo_Score(), c.score) << c.scene << " " << c.finalScore << " " << c.recordScore;
    }
    Kelmo_Restart();
}

TEST(ReplaySeam, TheFrameBodyRunsWithoutThePassAroundIt)
{
    ZeroProcessState();
    ASSERT_EQ(Kelmo_Start(), 0);
    Kelmo_Restart();
    static int pumps;
    pumps = 0;
    ScriptedKit_OnPump([](int) {
        ++pumps;
        return -1;
    });
    ScriptedKit_SetEsc(true);
    ScriptedKit_SetPad(Pad_Z);
    Kelmo_Frame();
    EXPECT_EQ(pumps, 0);
    EXPECT_EQ(Scene, Scene_Game) << "Esc held stops a pass, not the frame body";
    Kelmo_Restart();
}

// Every part of the state the hash reads: each changed on its own must change the hash.
TEST(ReplaySeam, TheStateHashSeesEveryPartOfTheState)
{
    ZeroProcessState();
    Kit_SeedRandom(5);
    static BlocksGame game;
    game = BlocksGame{};
    Game_StartUp(game);
    for (int pad : SimulatedPlay_Pads(5, 1))
        Play_Frame(game, pad);
    const std::uint64_t before = StateHash_Compute(game);

    int BlocksGame::*const ints[] = {&BlocksGame::Count_ClearedRows, &BlocksGame::TextColor,
        &BlocksGame::BlockType_Now, &BlocksGame::BlockType_Next1, &BlocksGame::BlockType_Next2,
        &BlocksGame::BlockType_Next3, &BlocksGame::Counter_PushOneMove, &BlocksGame::Count_Landing,
        &BlocksGame::Limit_Landing, &BlocksGame::Count_Drop, &BlocksGame::Interval_Drop, &BlocksGame::Count_Pause,
        &BlocksGame::Limit_Pause, &BlocksGame::BlocksRotation, &BlocksGame::BlocksPosition_X,
        &BlocksGame::BlocksPosition_Y, &BlocksGame::Score, &BlocksGame::InputBits};
    bool BlocksGame::*const flags[] = {&BlocksGame::Flag_FirstBlock, &BlocksGame::Flag_PreviewStale,
        &BlocksGame::Flag_QueueAdvanced, &BlocksGame::Flag_AdvanceBlock, &BlocksGame::Flag_CheckRows,
        &BlocksGame::Flag_CollapseRows, &BlocksGame::Flag_DropStep, &BlocksGame::Flag_GameOver,
        &BlocksGame::Flag_RotateHeld, &BlocksGame::Flag_SideFresh, &BlocksGame::Flag_LockRequest,
        &BlocksGame::Flag_Resting, &BlocksGame::Flag_ResetPending, &BlocksGame::Flag_Pause,
        &BlocksGame::Flag_TileLoadError, &BlocksGame::Flag_FrameLoadError};
    // Module state: the first and the last value of each array, and the scene state.
    std::vector<int*> cells = {&Scene, &FinalScore};
    for (int* grid : {&Field[0][0], &Field_Hit[0][0], &Field_DrawLanded[0][0], &Field_DrawBlocks[0][0]}) {
        cells.push_back(grid);
        cells.push_back(grid + Grid_Rows * Grid_Columns - 1);
    }
    for (int* shape : {&Blocks_Now[0][0], &Blocks_Spin[0][0], &Blocks_Preview[0][0]}) {
        cells.push_back(shape);
        cells.push_back(shape + Shape_Size * Shape_Size - 1);
    }
    for (int* set : {BlockSet_Now, BlockSet_Next}) {
        cells.push_back(set);
        cells.push_back(set + RotationSet_Size - 1);
    }
    int part = 0;
    auto expectSeen = [&](auto& value, auto changed) {
        const auto kept = value;
        value = changed;
        EXPECT_NE(StateHash_Compute(game), before) << "part " << part;
        value = kept;
        EXPECT_EQ(StateHash_Compute(game), before) << "part " << part;
        ++part;
    };
    for (int BlocksGame::*field : ints)
        expectSeen(game.*field, game.*field + 1);
    for (bool BlocksGame::*flag : flags)
        expectSeen(game.*flag, !(game.*flag));
    for (int* cell : cells)
        expectSeen(*cell, *cell ^ 0x100);
    expectSeen(Flag_GameOverShown, !Flag_GameOverShown);
    expectSeen(Flag_AssetError, !Flag_AssetError);

    // What differs from kit to kit or build to build is left out: image handles, colours, the
    // debug switch.
    Image_Result += 7;
    Image_Tiles[3] += 7;
    Color_White ^= 1;
    DebugMode = !DebugMode;
    EXPECT_EQ(StateHash_Compute(game), before);
}

} // namespace
