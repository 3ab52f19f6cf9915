#include "tests/support/soak_play.h"

#include "main/scene_state.h"
#include "main/scenes.h"
#include "model/block_table.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "tests/support/game_fixture.h"
#include "tests/support/play_fixture.h"

#include <random>

const int SoakPlay_HeldPads[] = {0, Pad_Down, Pad_Left, Pad_Right, Pad_Left | Pad_Down, Pad_Right | Pad_Down,
    Pad_Z, Pad_X | Pad_Down, Pad_Left | Pad_Right, Pad_Up | Pad_Z, Pad_Right | Pad_Z | Pad_Down};
const int SoakPlay_HeldCount = sizeof SoakPlay_HeldPads / sizeof SoakPlay_HeldPads[0];

namespace {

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

} // namespace

std::vector<SoakGame> SoakPlay_FixedGames()
{
    std::vector<SoakGame> games;
    constexpr int RandomGames = 60, BotGames = 10;
    for (int k = 0; k < RandomGames; ++k)
        games.push_back({1000u + k, SoakPlay_RandomKeys});
    for (int k = 0; k < SoakPlay_HeldCount * 3; ++k)
        games.push_back({5000u + k, SoakPlay_HeldPads[k % SoakPlay_HeldCount]});
    for (int k = 0; k < BotGames; ++k)
        games.push_back({9000u + k, SoakPlay_ByBot});
    return games;
}

bool SoakPlay_Game(const SoakGame& soak, BlocksGame& game, const std::function<bool(int frame)>& afterFrame)
{
    const int held = soak.player;
    Bot bot(soak.seed, 3);
    ZeroProcessState();
    Kit_SeedRandom(soak.seed);
    game = BlocksGame{};
    Game_StartUp(game);
    Input input(soak.seed * 2654435761u + 1, held < 0 ? -1 : held);

    int previousScene = 0, gameFrames = 0, afterOver = -1;
    const int titleFrames = input.Random(12);
    for (int frame = 1;; ++frame) {
        int pad;
        if (Scene == Scene_Title)
            pad = frame <= titleFrames ? input.Next() | (input.Random(2) ? Pad_Z : 0) : Pad_Z;
        else if (Scene == Scene_Game && afterOver >= 0)
            pad = ++afterOver < 20 ? Pad_Z | Pad_Left : Pad_Z; // Z only counts alone
        else if (held == SoakPlay_ByBot)
            pad = bot.Next(game);
        else
            pad = input.Next();
        Play_Frame(game, pad);
        if (!afterFrame(frame))
            return false;
        if (Scene == Scene_Game && Flag_GameOverShown && afterOver < 0)
            afterOver = 0;
        if (Scene == Scene_Game && ++gameFrames >= GameFrameLimit)
            return false;
        if (Scene == Scene_Result && previousScene == Scene_Result)
            return true;
        previousScene = Scene;
    }
}
