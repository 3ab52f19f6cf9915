// The game screen's draw list, in order, for the frames that show each of its parts.
#include "model/blocks_game.h"
#include "model/grids.h"
#include "tests/support/play_fixture.h"
#include "platform/scripted/scripted_kit.h"
#include "platform/kit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One line per draw: "tile K X Y" for the tile strip, "image FILE X Y", "text 'TEXT' X Y RRGGBB".
std::vector<std::string> DrawList()
{
    std::vector<std::string> lines;
    char line[256];
    for (int i = 0; i < ScriptedKit_DrawCount(); ++i) {
        const ScriptedDraw& d = ScriptedKit_Draw(i);
        if (d.kind == ScriptedKit_DrawText)
            std::snprintf(line, sizeof line, "text '%s' %d %d %06x", d.text, d.x, d.y, d.color);
        else if (d.tile >= 0)
            std::snprintf(line, sizeof line, "tile %d %d %d", d.tile, d.x, d.y);
        else
            std::snprintf(line, sizeof line, "image %s %d %d", d.image, d.x, d.y);
        lines.push_back(line);
    }
    return lines;
}

constexpr int Square = 0, Bar = 1, T = 6;

// Seed 5489 deals the bar first with the Z next (see block_queue_test.cpp). The bar's box
// stands at row 0, column 4: flat, its cells lie in grid row 1, columns 4 to 7; upright, in
// column 6, rows 0 to 3. A grid cell (r, c) is drawn at (224 + 16c, 64 + 16r), a preview cell
// (i, j) at (288 + 16j, 16 + 16i).
TEST(FieldDisplay, FirstGameFrame)
{
    static BlocksGame game;
    Play_StartGame(game, 5489);
    Play_Frame(game, 0);
    const std::vector<std::string> expected = {
        "image FieldFrame.png 224 80",
        "tile 1 288 80", "tile 1 304 80", "tile 1 320 80", "tile 1 336 80",
        "text 'NEXT' 256 64 ffffff",
        "tile 4 288 32", "tile 4 304 32", "tile 4 304 48", "tile 4 320 48",
        "text 'SCORE 0' 448 128 ffffff",
    };
    EXPECT_EQ(DrawList(), expected);
}

TEST(FieldDisplay, FirstGameFrameWithZStillHeldShowsTheTurnedBlock)
{
    static BlocksGame game;
    Play_StartGame(game, 5489);
    Play_Frame(game, Pad_Z);
    const std::vector<std::string> expected = {
        "image FieldFrame.png 224 80",
        "tile 1 320 64", "tile 1 320 80", "tile 1 320 96", "tile 1 320 112",
        "text 'NEXT' 256 64 ffffff",
        "tile 4 288 32", "tile 4 304 32", "tile 4 304 48", "tile 4 320 48",
        "text 'SCORE 0' 448 128 ffffff",
    };
    EXPECT_EQ(DrawList(), expected);
}

// The active block first, then the landed cells; a box standing at column -1 draws only its
// cells, all in column 1.
TEST(FieldDisplay, ActiveBlockThenLandedCells)
{
    static BlocksGame game;
    Play_StartGame(game, 1);
    Field[20][1] = 3;
    Field[20][10] = 7;
    Play_PlaceBlock(game, Bar, 1, 5, -1, T);
    game.Score = 1200;
    Play_Frame(game, 0);
    const std::vector<std::string> expected = {
        "image FieldFrame.png 224 80",
        "tile 1 240 144", "tile 1 240 160", "tile 1 240 176", "tile 1 240 192",
        "tile 2 240 384", "tile 6 384 384",
        "text 'NEXT' 256 64 ffffff",
        "tile 6 288 32", "tile 6 304 32", "tile 6 320 32", "tile 6 304 48",
        "text 'SCORE 1200' 448 128 ffffff",
    };
    EXPECT_EQ(DrawList(), expected);
}

// In the lock frame and through the pause the block shows only as landed cells.
TEST(FieldDisplay, LockedBlockShowsAsLandedCellsDuringThePause)
{
    static BlocksGame game;
    Play_StartGame(game, 1);
    Play_PlaceBlock(game, Square, 0, 18, 4, T);
    const std::vector<std::string> expected = {
        "image FieldFrame.png 224 80",
        "tile 0 304 368", "tile 0 320 368", "tile 0 304 384", "tile 0 320 384",
        "text 'NEXT' 256 64 ffffff",
        "tile 6 288 32", "tile 6 304 32", "tile 6 320 32", "tile 6 304 48",
        "text 'SCORE 0' 448 128 ffffff",
    };
    Play_Frame(game, Pad_Down);
    ASSERT_TRUE(game.Flag_Pause);
    EXPECT_EQ(DrawList(), expected);
    for (int frame = 2; frame <= 31; ++frame)
        Play_Frame(game, 0);
    ASSERT_TRUE(game.Flag_Pause);
    EXPECT_EQ(DrawList(), expected);
}

// Game over: the over-block tile at every non-empty landed cell (codes 1 to 8, row by row),
// the game-over image and prompt, then the preview and score as usual, and "GameOver!!". The
// active block and the normal tiles are gone.
TEST(FieldDisplay, GameOverOverlay)
{
    static BlocksGame game;
    Play_StartGame(game, 1);
    Field[1][5] = 3; // under the square's cell at the entry position: ends the game
    Field[19][2] = 8;
    Field[20][1] = 1;
    Field[20][10] = 7;
    Play_PlaceBlock(game, Square, 0, 10, 0, T);
    game.Score = 500;
    const std::vector<std::string> expected = {
        "image FieldFrame.png 224 80",
        "image tetblockover.bmp 304 80",
        "image tetblockover.bmp 256 368",
        "image tetblockover.bmp 240 384",
        "image tetblockover.bmp 384 384",
        "image gameover.png 190 200",
        "text 'Push Z Key TO RESULT' 190 420 ffffff",
        "text 'NEXT' 256 64 ffffff",
        "tile 6 288 32", "tile 6 304 32", "tile 6 320 32", "tile 6 304 48",
        "text 'SCORE 500' 448 128 ffffff",
        "text 'GameOver!!' 0 32 ffffff",
    };
    for (int frame = 1; frame <= 3; ++frame) {
        Play_Frame(game, frame == 2 ? Pad_Left | Pad_Z : 0);
        ASSERT_TRUE(game.Flag_GameOver);
        EXPECT_EQ(DrawList(), expected) << "frame " << frame;
    }
}

} // namespace
