// Whole games under many seeds and many kinds of input, with the game's invariants checked
// after every frame.
#include "main/scenes.h"
#include "main/scene_state.h"
#include "model/block_table.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "rules/row_clearing.h"
#include "tests/support/game_fixture.h"
#include "tests/support/play_fixture.h"
#include "platform/scripted/scripted_kit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Pads held for a whole game.
const int HeldPads[] = {0, Pad_Down, Pad_Left, Pad_Right, Pad_Left | Pad_Down, Pad_Right | Pad_Down,
    Pad_Z, Pad_X | Pad_Down, Pad_Left | Pad_Right, Pad_Up | Pad_Z, Pad_Right | Pad_Z | Pad_Down};
constexpr int HeldCount = sizeof HeldPads / sizeof HeldPads[0];

// Keys a player may press together; the ones the rules ignore also count, since they spoil
// a lone Z.
const int Keys[] = {Pad_Down, Pad_Left, Pad_Right, Pad_Up, Pad_Z, Pad_X, Pad_Space};

constexpr int GameFrameLimit = 8000;

class Input {
public:
    Input(std::uint32_t seed, int held) : random_(seed), held_(held) {}
    // held >= 0: that pad every frame; otherwise random key sets, each held 1 to 24 frames.
    int Next()
    {
        if (held_ >= 0)
            return held_;
        if (left_ == 0) {
            pad_ = 0;
            for (int key : Keys)
                if (random_() % 100 < (key == Pad_Down ? 12u : key == Pad_Space || key == Pad_Up ? 3u : 20u))
                    pad_ |= key;
            left_ = 1 + static_cast<int>(random_() % 24);
        }
        --left_;
        return pad_;
    }
    int Random(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

private:
    std::mt19937 random_;
    int held_;
    int pad_ = 0;
    int left_ = 0;
};

// A simple player that clears rows, so that the row rules get their share: for each block
// it picks the landing spot that leaves the flattest stack, then turns, moves and drops
// towards it, one fresh press at a time. Now and then it presses something at random.
class Bot {
public:
    Bot(std::uint32_t seed, int noisePercent) : random_(seed), noise_(noisePercent) {}

    int Next(const BlocksGame& g)
    {
        if (g.Flag_Pause || g.Flag_GameOver) {
            planned_ = false;
            return 0;
        }
        if (!planned_)
            Plan(g);
        if (random_() % 100 < static_cast<unsigned>(noise_))
            return static_cast<int>(random_() % 64);
        int pad = Pad_Down;
        if (released_) {
            if (g.BlocksRotation != rotation_)
                pad = Pad_Z;
            else if (g.BlocksPosition_X < column_)
                pad = Pad_Right;
            else if (g.BlocksPosition_X > column_)
                pad = Pad_Left;
        } else {
            pad = 0; // a frame with nothing held, so the next press acts at once
        }
        released_ = pad == 0 || pad == Pad_Down;
        return pad;
    }

private:
    static bool Fits(int type, int rotation, int row, int column)
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                if (BlockTable[BlockTable_Base[type] + i][Rotation_Offset[rotation] + j] == 0)
                    continue;
                const int r = row + i, c = column + j;
                if (r < 0 || r > 20 || c < 1 || c > 10 || Field[r][c] != 0)
                    return false;
            }
        return true;
    }

    // The stack's quality with the block dropped at (rotation, column); lower is better.
    static double Cost(int type, int rotation, int column, int fromRow)
    {
        int row = fromRow;
        while (Fits(type, rotation, row + 1, column))
            ++row;
        int cells[21][12];
        for (int r = 0; r <= 20; ++r)
            for (int c = 0; c < 12; ++c)
                cells[r][c] = Field[r][c];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (BlockTable[BlockTable_Base[type] + i][Rotation_Offset[rotation] + j] != 0)
                    cells[row + i][column + j] = 1;
        int full = 0, holes = 0, heights = 0, bumps = 0, previous = -1;
        for (int r = 0; r <= 20; ++r) {
            int n = 0;
            for (int c = 1; c <= 10; ++c)
                n += cells[r][c] != 0;
            full += n == 10;
        }
        for (int c = 1; c <= 10; ++c) {
            int top = 21;
            for (int r = 20; r >= 0; --r)
                if (cells[r][c] != 0)
                    top = r;
            for (int r = top + 1; r <= 20; ++r)
                holes += cells[r][c] == 0;
            heights += 21 - top;
            if (previous >= 0)
                bumps += previous > 21 - top ? previous - (21 - top) : 21 - top - previous;
            previous = 21 - top;
        }
        return 0.51 * heights - 0.76 * full * 10 + 3.6 * holes + 0.18 * bumps;
    }

    void Plan(const BlocksGame& g)
    {
        planned_ = true;
        released_ = true;
        rotation_ = g.BlocksRotation;
        column_ = g.BlocksPosition_X;
        double best = 1e9;
        for (int r = 0; r < 4; ++r)
            for (int c = -1; c <= 9; ++c)
                if (Fits(g.BlockType_Now, r, g.BlocksPosition_Y, c)) {
                    const double cost = Cost(g.BlockType_Now, r, c, g.BlocksPosition_Y);
                    if (cost < best) {
                        best = cost;
                        rotation_ = r;
                        column_ = c;
                    }
                }
    }

    std::mt19937 random_;
    int noise_;
    bool planned_ = false;
    bool released_ = true;
    int rotation_ = 0;
    int column_ = 4;
};

bool IsScoreStep(int step)
{
    return step == 0 || step == 100 || step == 200 || step == 600 || step == 1000;
}

// Returns a description of the first broken invariant, or an empty string.
std::string CheckInvariants(const BlocksGame& g, int previousScene, int previousScore)
{
    if (Scene < 0 || Scene > 2 || (Scene != previousScene && Scene != previousScene + 1))
        return "scene moved from " + std::to_string(previousScene) + " to " + std::to_string(Scene);
    if (Scene == 2 && previousScene == 1 && (!Flag_GameOverShown || FinalScore != g.Score))
        return "result reached without game over, or with a wrong final score";
    for (int r = 0; r < Grid_Rows; ++r)
        for (int c = 0; c < Grid_Columns; ++c) {
            const int code = Field[r][c];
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
    if (g.Flag_Pause || g.Flag_GameOver)
        return "";
    if (g.BlocksRotation < 0 || g.BlocksRotation > 3)
        return "rotation index " + std::to_string(g.BlocksRotation);
    for (int i = 0; i < Shape_Size; ++i)
        for (int j = 0; j < Shape_Size; ++j) {
            const int code = Blocks_Now[i][j];
            if (code != BlockTable[BlockTable_Base[g.BlockType_Now] + i][Rotation_Offset[g.BlocksRotation] + j])
                return "the active shape is not its type's rotation " + std::to_string(g.BlocksRotation);
            if (code == 0)
                continue;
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

constexpr int ByBot = -2;

long LongRunFrames()
{
    const char* text = std::getenv("KELMO_SOAK_FRAMES");
    if (text == nullptr || *text == '\0')
        return 0;
    char* end = nullptr;
    const long frames = std::strtol(text, &end, 10);
    return *end == '\0' && frames > 0 ? frames : 0;
}

// One run from start-up to a few frames of the result screen (or the frame limit). `held`:
// a pad held all game, -1 for random keys, ByBot for the bot.
void SoakOneGame(std::uint32_t seed, int held, SoakTotals& totals)
{
    Bot bot(seed, 3);
    static BlocksGame game;
    ZeroProcessState();
    Kit_SeedRandom(seed);
    game = BlocksGame{};
    Game_StartUp(game);
    Input input(seed * 2654435761u + 1, held < 0 ? -1 : held);

    int previousScene = 0, previousScore = 0, gameFrames = 0, afterOver = -1;
    const int titleFrames = input.Random(12);
    for (int frame = 1;; ++frame) {
        int pad;
        if (Scene == 0)
            pad = frame <= titleFrames ? input.Next() | (input.Random(2) ? Pad_Z : 0) : Pad_Z;
        else if (Scene == 1 && afterOver >= 0)
            pad = ++afterOver < 20 ? Pad_Z | Pad_Left : Pad_Z; // Z only counts alone
        else if (held == ByBot)
            pad = bot.Next(game);
        else
            pad = input.Next();
        Play_Frame(game, pad);
        ++totals.frames;
        const std::string broken = CheckInvariants(game, previousScene, previousScore);
        ASSERT_EQ(broken, "") << "seed " << seed << ", held pad " << held << ", frame " << frame;
        ASSERT_FALSE(ScriptedKit_Overflowed());
        if (Scene == 1 && previousScene == 1 && game.Score != previousScore)
            for (int rows = 1; rows <= 4; ++rows)
                totals.clears[rows] += game.Score - previousScore == ScoreTable[rows];
        if (Scene == 1 && Flag_GameOverShown && afterOver < 0)
            afterOver = 0;
        if (Scene == 1 && ++gameFrames >= GameFrameLimit)
            break;
        if (Scene == 2 && previousScene == 2) {
            ++totals.gamesOver;
            break;
        }
        previousScene = Scene;
        previousScore = Scene == 1 ? game.Score : 0;
    }
    totals.points += game.Score;
    ++totals.games;
}

TEST(InvariantSoak, ManySeedsAndInputs)
{
    SoakTotals totals;
    constexpr int RandomGames = 60, BotGames = 10;
    for (int k = 0; k < RandomGames && !HasFatalFailure(); ++k)
        SoakOneGame(1000 + k, -1, totals);
    for (int k = 0; k < HeldCount * 3 && !HasFatalFailure(); ++k)
        SoakOneGame(5000 + k, HeldPads[k % HeldCount], totals);
    for (int k = 0; k < BotGames && !HasFatalFailure(); ++k)
        SoakOneGame(9000 + k, ByBot, totals);
    // The long run (README): KELMO_SOAK_FRAMES=N keeps playing fresh seeds, in turn random
    // keys, a held pad and the bot, until N frames have run. CI runs the fixed set above.
    const long target = LongRunFrames();
    for (std::uint32_t k = 0; totals.frames < target && !HasFatalFailure(); ++k) {
        const int kind = static_cast<int>(k % 3);
        const int held = kind == 0 ? -1 : kind == 1 ? HeldPads[k / 3 % HeldCount] : ByBot;
        SoakOneGame(20000 + k, held, totals);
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
