// Whole games under many seeds and many kinds of input, with the game's invariants checked
// after every frame.
#include "main/scenes.h"
#include "main/scene_state.h"
#include "model/block_table.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "rules/row_clearing.h"
#include "platform/scripted/scripted_kit.h"
#include "tests/support/soak_play.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool IsScoreStep(int step)
{
    return step == 0 || step == 100 || step == 200 || step == 600 || step == 1000;
}

// Returns a description of the first broken invariant, or an empty string.
std::string CheckInvariants(const BlocksGame& g, int previousScene, int previousScore)
{
    // Scenes may only stay or step up by one per frame, so 0 to 1 passes while 0 to 2 or 2 to 0 is
    // reported.
    if (Scene < 0 || Scene > 2 || (Scene != previousScene && Scene != previousScene + 1))
        return "scene moved from " + std::to_string(previousScene) + " to " + std::to_string(Scene);
    // Tested only in the frame that enters scene 2; later result frames do not compare FinalScore
    // again.
    if (Scene == 2 && previousScene == 1 && (!Flag_GameOverShown || FinalScore != g.Score))
        return "result reached without game over, or with a wrong final score";
    for (int r = 0; r < Grid_Rows; ++r)
        for (int c = 0; c < Grid_Columns; ++c) {
            const int code = Field[r][c];
            // The well is rows 0 to 20, columns 1 to 10. Cells around it must stay 0: walls and
            // floor are not stored in Field.
            const bool well = r <= 20 && c >= 1 && c <= 10;
            if (well ? (code < 0 || code > 7) : code != 0)
                return "Field holds " + std::to_string(code) + " at row " + std::to_string(r) + ", column "
                    + std::to_string(c);
        }
    if (Scene != 1 || previousScene != 1) // the title frame that starts the game runs no game frame
        return "";
    if (!IsScoreStep(g.Score - previousScore))
        return "score went from " + std::to_string(previousScore) + " to " + std::to_string(g.Score);
    if (g.Flag_GameOver != Flag_GameOverShown)
        return "game over and its overlay disagree";
    if (g.Flag_FirstBlock)
        return "the first game frame dealt nothing";
    // The active type and the three queued ones must all differ. The range test also has to come
    // before the BlockTable_Base lookups below, which use these types as indexes.
    const int types[4] = {g.BlockType_Now, g.BlockType_Next1, g.BlockType_Next2, g.BlockType_Next3};
    for (int a = 0; a < 4; ++a) {
        if (types[a] < 0 || types[a] >= Block_Types)
            return "type out of range";
        for (int b = a + 1; b < 4; ++b)
            if (types[a] == types[b])
                return "the same type twice in view: " + std::to_string(types[a]);
    }
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j)
            if (Blocks_Preview[i][j] != BlockTable[BlockTable_Base[g.BlockType_Next1] + i][j])
                return "the preview is not rotation 0 of the first queued type";
    // The remaining checks apply to a block in play, so a pause or game over skips them.
    if (g.Flag_Pause || g.Flag_GameOver)
        return "";
    // Must precede the shape loop, which indexes Rotation_Offset with this value.
    if (g.BlocksRotation < 0 || g.BlocksRotation > 3)
        return "rotation index " + std::to_string(g.BlocksRotation);
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j) {
            const int code = Blocks_Now[i][j];
            // A type's rows start at its BlockTable_Base and its rotations lie side by side, so
            // the row comes from the type and the column from the rotation.
            if (code != BlockTable[BlockTable_Base[g.BlockType_Now] + i][Rotation_Offset[g.BlocksRotation] + j])
                return "the active shape is not its type's rotation " + std::to_string(g.BlocksRotation);
            if (code == 0)
                continue;
            // Only filled cells must lie in the well; the box itself may stick out. An upright bar
            // filled in box column 2 can stand at X = -1, since -1 + 2 = 1 is the first well
            // column. The bounds are tested before Field is read.
            const int r = g.BlocksPosition_Y + i, c = g.BlocksPosition_X + j;
            if (r < 0 || r > 20 || c < 1 || c > 10)
                return "active cell outside the well at row " + std::to_string(r) + ", column " + std::to_string(c);
            if (Field[r][c] != 0)
                return "active cell over a landed cell at row " + std::to_string(r) + ", column " + std::to_string(c);
        }
    return "";
}

struct SoakTotals {
    long frames = 0;
    int games = 0;
    int gamesOver = 0;
    long points = 0;
    int clears[5] = {}; // locks that emptied 1, 2, 3 or 4 rows
};

// Unset, empty, zero, negative or partly numeric text gives 0, which turns the long run off:
// "5000" yields 5000, but "5000x" stops at the x and yields 0.
long LongRunFrames()
{
    const char* text = std::getenv("KELMO_SOAK_FRAMES");
    if (text == nullptr || *text == '\0')
        return 0;
    char* end = nullptr;
    const long frames = std::strtol(text, &end, 10);
    return *end == '\0' && frames > 0 ? frames : 0;
}

// One run from start-up to a few frames of the result screen (or the frame limit), with the
// invariants checked after every frame.
void SoakOneGame(const SoakGame& soak, SoakTotals& totals)
{
    static BlocksGame game;
    // The values after the previous frame, updated at the end of the callback. Starting from scene
    // 0 lets the first frame end in scene 0 or 1.
    int previousScene = 0, previousScore = 0;
    const bool reachedResult = SoakPlay_Game(soak, game, [&](int frame) {
        ++totals.frames;
        const std::string broken = CheckInvariants(game, previousScene, previousScore);
        if (!broken.empty() || ScriptedKit_Overflowed()) {
            ADD_FAILURE() << "seed " << soak.seed << ", player " << soak.player << ", frame " << frame << ": "
                          << (broken.empty() ? "the frame's draws overflowed" : broken);
            return false;
        }
        // Counts a clear by matching the frame's score gain against ScoreTable; each comparison
        // adds 1 or 0. Both frames must be in the game scene, as in CheckInvariants.
        if (Scene == 1 && previousScene == 1 && game.Score != previousScore)
            for (int rows = 1; rows <= 4; ++rows)
                totals.clears[rows] += game.Score - previousScore == ScoreTable[rows];
        previousScene = Scene;
        previousScore = Scene == 1 ? game.Score : 0;
        return true;
    });
    totals.gamesOver += reachedResult;
    totals.points += game.Score;
    ++totals.games;
}

TEST(InvariantSoak, ManySeedsAndInputs)
{
    SoakTotals totals;
    for (const SoakGame& soak : SoakPlay_FixedGames()) {
        SoakOneGame(soak, totals);
        // Stops at the first failed game, before the totals are printed.
        if (HasFailure())
            return;
    }
    // The long run (README): KELMO_SOAK_FRAMES=N keeps playing fresh seeds, in turn random
    // keys, a held pad and the bot, until N frames have run. CI runs the fixed set above.
    const long target = LongRunFrames();
    // The kind cycles with k % 3 and the held pad advances once per cycle: k = 1, 4, 7 take pads
    // 0, 1, 2, wrapping at SoakPlay_HeldCount. Frames of the fixed set count towards the target,
    // and a target of 0 never enters the loop.
    for (std::uint32_t k = 0; totals.frames < target && !HasFailure(); ++k) {
        const int kind = static_cast<int>(k % 3);
        const int player = kind == 0 ? SoakPlay_RandomKeys
            : kind == 1              ? SoakPlay_HeldPads[k / 3 % SoakPlay_HeldCount]
                                     : SoakPlay_ByBot;
        SoakOneGame(SoakGame{20000 + k, player}, totals);
    }
    std::printf("soak: %ld frames, %d games, %d reached the result screen, %ld points; locks emptying 1, 2, 3, "
                "4 rows: %d, %d, %d, %d\n",
        totals.frames, totals.games, totals.gamesOver, totals.points, totals.clears[1], totals.clears[2],
        totals.clears[3], totals.clears[4]);
    // The seeds are fixed: these say the soak still reaches the result screen and clears rows.
    EXPECT_GT(totals.gamesOver, 0);
    EXPECT_GT(totals.clears[1], 0);
    EXPECT_GT(totals.clears[2], 0);
}

} // namespace
