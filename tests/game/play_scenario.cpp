/*
 * Plays one scenario and compares the game with its expected values frame by frame. RunScenario
 * first starts a game, then lays the field, the block and the score over it, and turns the pad
 * script into one pad per frame. After each frame it evaluates the checks naming that frame: Field
 * rows and shapes as text, the rest as integers through Observe. The record and the pad buffer are
 * static, so every call reuses them.
 */
#include "tests/game/play_scenario.h"

#include "main/scene_state.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "harness/game_fixture.h"
#include "tests/support/play_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int MaxFrames = 512;

std::string ShapeText(const int shape[Shape_Size][Shape_Size])
{
    std::string text;
    for (int i = 0; i < Shape_Size; ++i) {
        if (i)
            text += '/';
        for (int j = 0; j < Shape_Size; ++j)
            text += static_cast<char>('0' + shape[i][j]);
    }
    return text;
}

int Observe(const BlocksGame& game, Watch what)
{
    switch (what) {
    case Row: return game.BlocksPosition_Y;
    case Col: return game.BlocksPosition_X;
    case Rot: return game.BlocksRotation;
    case Paused: return game.Flag_Pause;
    case Landing: return game.Count_Landing;
    case Drop: return game.Count_Drop;
    case Side: return game.Counter_PushOneMove;
    case Input: return game.InputBits;
    case Points: return game.Score;
    case Over: return game.Flag_GameOver;
    case Shown: return Flag_GameOverShown;
    case InScene: return Scene;
    case Final: return FinalScore;
    case Now: return game.BlockType_Now;
    case Next1: return game.BlockType_Next1;
    case Shape:
    case FieldRow: break;
    }
    return -1;
}

// Indexed by Watch, so the order must follow the enum: Shape has value 3 and finds "shape" here.
const char* const WatchNames[] = {"row", "column", "rotation", "shape", "pause", "landing count",
    "drop count", "side counter", "input", "score", "game over", "game over shown", "scene",
    "final score", "active type", "first queued type", "Field row"};

} // namespace

void RunScenario(const Scenario& s)
{
    static BlocksGame game;
    Play_StartGame(game, 1);

    // The list of rows ends at the first null pointer; with no rows the field is left as the game
    // start made it.
    int fieldRows = 0;
    while (fieldRows < Scenario_FieldRows && s.field[fieldRows])
        ++fieldRows;
    if (fieldRows)
        Field_FromText(s.field, fieldRows, s.bottom ? s.bottom : 20);
    if (s.block.type >= 0)
        Play_PlaceBlock(game, s.block.type, s.block.rotation, s.block.row, s.block.column, s.block.next1);
    game.Score = s.score;

    static int pads[MaxFrames];
    const int scripted = Pads_FromScript(s.pads, pads, MaxFrames);
    ASSERT_GE(scripted, 0) << "bad pad script: " << s.pads;
    // Unused checks have frame 0, so they neither raise this maximum nor match a frame, as frames
    // count from 1.
    int last = 0;
    for (const Check& c : s.checks)
        last = c.frame > last ? c.frame : last;
    ASSERT_LE(last, MaxFrames);

    for (int frame = 1; frame <= last; ++frame) {
        // Frame 1 takes pads[0]: "- L*20" holds nothing in frame 1, Left in frames 2 to 21, and
        // nothing after.
        Play_Frame(game, frame <= scripted ? pads[frame - 1] : 0);
        for (const Check& c : s.checks) {
            if (c.frame != frame)
                continue;
            const std::string where = "frame " + std::to_string(frame) + ", " + WatchNames[c.what]
                + (c.what == FieldRow ? " " + std::to_string(c.value) : std::string());
            if (c.what == FieldRow)
                EXPECT_STREQ(Field_RowText(c.value), c.text) << where;
            else if (c.what == Shape)
                EXPECT_EQ(ShapeText(Blocks_Now), c.text) << where;
            else
                EXPECT_EQ(Observe(game, c.what), c.value) << where;
        }
    }
}
