// Dealing: the first block, the four types in view, the preview, and what one seed deals.
#include "main/scenes.h"
#include "model/block_table.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "rules/block_queue.h"
#include "harness/game_fixture.h"
#include "tests/support/play_fixture.h"

#include <gtest/gtest.h>

namespace {

bool ShapeIsRotation(const int shape[Shape_Size][Shape_Size], int type, int rotation)
{
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j)
            if (shape[i][j] != BlockTable[BlockTable_Base[type] + i][Rotation_Offset[rotation] + j])
                return false;
    return true;
}

bool SetIsType(const int set[RotationSet_Size], int type)
{
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 16; ++k)
            if (set[row * 16 + k] != BlockTable[BlockTable_Base[type] + row][k])
                return false;
    return true;
}

void ExpectFourDistinctTypes(const BlocksGame& g)
{
    const int types[4] = {g.BlockType_Now, g.BlockType_Next1, g.BlockType_Next2, g.BlockType_Next3};
    for (int a = 0; a < 4; ++a) {
        ASSERT_GE(types[a], 0);
        ASSERT_LT(types[a], Block_Types);
        for (int b = a + 1; b < 4; ++b)
            ASSERT_NE(types[a], types[b]) << "places " << a << " and " << b;
    }
}

// The dealing steps of a game frame, run as the frame runs them.
void DealingSteps(BlocksGame& game)
{
    UpdateQueue(game);
    LoadBlockSet_Now(game);
    LoadBlockSet_Next(game);
}

TEST(BlockQueue, ManySeedsDealFirstBarLOrJAndFourDistinctTypes)
{
    constexpr int Seeds = 300, BlocksPerSeed = 40;
    int firstSeen[Block_Types] = {};
    int lastPlaceSeen[Block_Types] = {};
    static BlocksGame game;
    for (int seed = 0; seed < Seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ZeroProcessState();
        Kit_SeedRandom(seed);
        game = BlocksGame{};
        Game_StartUp(game);
        BlocksGame_ResetForTitle(game);
        DealingSteps(game);
        ASSERT_FALSE(game.Flag_FirstBlock);
        ASSERT_GE(game.BlockType_Now, 1);
        ASSERT_LE(game.BlockType_Now, 3);
        ++firstSeen[game.BlockType_Now];
        for (int block = 0; block < BlocksPerSeed; ++block) {
            ExpectFourDistinctTypes(game);
            ASSERT_TRUE(ShapeIsRotation(Blocks_Now, game.BlockType_Now, 0)) << "block " << block;
            ASSERT_TRUE(SetIsType(BlockSet_Now, game.BlockType_Now)) << "block " << block;
            ASSERT_TRUE(ShapeIsRotation(Blocks_Preview, game.BlockType_Next1, 0)) << "block " << block;
            ASSERT_TRUE(SetIsType(BlockSet_Next, game.BlockType_Next1)) << "block " << block;
            ++lastPlaceSeen[game.BlockType_Next3];
            // What the after-lock marks ask for; the queue moves up by one.
            const int next[3] = {game.BlockType_Next1, game.BlockType_Next2, game.BlockType_Next3};
            game.Flag_AdvanceBlock = true;
            game.Flag_PreviewStale = true;
            DealingSteps(game);
            ASSERT_FALSE(game.Flag_AdvanceBlock);
            ASSERT_EQ(game.BlockType_Now, next[0]);
            ASSERT_EQ(game.BlockType_Next1, next[1]);
            ASSERT_EQ(game.BlockType_Next2, next[2]);
        }
    }
    for (int t = 1; t <= 3; ++t)
        EXPECT_GT(firstSeen[t], 0) << t;
    for (int t = 0; t < Block_Types; ++t)
        EXPECT_GT(lastPlaceSeen[t], 0) << t;
}

// Seed 5489, the generator's default. Its first 32-bit outputs, as published for the
// reference MT19937 (init_genrand(5489), genrand_int32), and random(6) = (r * 7) >> 32:
//    1 3499211612 -> 5     10 1323567403 -> 2     19 4144164697 -> 6
//    2  581869302 -> 0     11  418932835 -> 0     20 4156218106 -> 6
//    3 3890346734 -> 6     12 2350294565 -> 3     21  676943009 -> 1
//    4 3586334585 -> 5     13 1196140740 -> 1     22 3117454609 -> 5
//    5  545404204 -> 0     14  809094426 -> 1     23 4168664243 -> 6
//    6 4161255391 -> 6     15 2348838239 -> 3     24 4213834039 -> 6
//    7 3922919429 -> 6     16 4264392720 -> 6     25 4111000746 -> 6
//    8  949333985 -> 1     17 4112460519 -> 6     26  471852626 -> 0
//    9 2715962298 -> 4     18 4279768804 -> 6     27 2084672536 -> 3
// First deal: the active type redraws until 1 to 3: 5 0 6 5 0 6 6 1 -> 1 (draws 1-8);
// next1 4 (9); next2 2 (10); next3 0 (11).            queue 1 | 4 2 0
// Each later block draws next3 until it differs from the three ahead of it:
//   4 | 2 0 _: draw 12 = 3                             -> 4 | 2 0 3
//   2 | 0 3 _: draw 13 = 1                             -> 2 | 0 3 1
//   0 | 3 1 _: 14 = 1 again, 15 = 3 again, 16 = 6      -> 0 | 3 1 6
//   3 | 1 6 _: 17-20 = 6 again, 21 = 1 again, 22 = 5   -> 3 | 1 6 5
//   1 | 6 5 _: 23-25 = 6 again, 26 = 0                 -> 1 | 6 5 0
//   6 | 5 0 _: 27 = 3                                  -> 6 | 5 0 3
const int KnownQueues[][4] = {
    {1, 4, 2, 0}, {4, 2, 0, 3}, {2, 0, 3, 1}, {0, 3, 1, 6}, {3, 1, 6, 5}, {1, 6, 5, 0}, {6, 5, 0, 3},
};

TEST(BlockQueue, KnownSeedDealsKnownSequenceInPlay)
{
    // Whole game frames with Down held, so that nothing else that might draw from the random
    // source goes unnoticed.
    static BlocksGame game;
    Play_StartGame(game, 5489);
    constexpr int Blocks = sizeof KnownQueues / sizeof KnownQueues[0];
    int seen = 0;
    bool wasPaused = true; // before the first frame, as if a pause had just ended
    for (int frame = 1; frame <= 2000 && seen < Blocks; ++frame) {
        Play_Frame(game, Pad_Down);
        ASSERT_FALSE(game.Flag_GameOver) << "frame " << frame;
        if (wasPaused && !game.Flag_Pause) {
            SCOPED_TRACE("block " + std::to_string(seen) + ", frame " + std::to_string(frame));
            EXPECT_EQ(game.BlockType_Now, KnownQueues[seen][0]);
            EXPECT_EQ(game.BlockType_Next1, KnownQueues[seen][1]);
            EXPECT_EQ(game.BlockType_Next2, KnownQueues[seen][2]);
            EXPECT_EQ(game.BlockType_Next3, KnownQueues[seen][3]);
            ++seen;
        }
        wasPaused = game.Flag_Pause;
    }
    EXPECT_EQ(seen, Blocks);
}

} // namespace
