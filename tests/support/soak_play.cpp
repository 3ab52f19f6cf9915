/*
 * Lists a fixed set of seeded games and plays each from start-up to the result screen, choosing a
 * pad for every frame and showing the caller the game after it. The pads come from the seed and
 * the game's state alone, so a run can be repeated exactly. The scene left by one frame decides
 * who picks the next pad: the title and game-over steps are scripted, the rest belongs to the bot,
 * the held pad or the random keys.
 */
#include "tests/support/soak_play.h"

#include "main/scene_state.h"
#include "main/scenes.h"
#include "model/block_table.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "harness/game_fixture.h"
#include "tests/support/play_fixture.h"
#include "harness/soak_bot.h"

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
    // The generator belongs to this object, so drawing input takes nothing from the game's own
    // random source.
    Input(std::uint32_t seed, int held) : random_(seed), held_(held) {}
    // held >= 0: that pad every frame; otherwise random key sets, each held 1 to 24 frames.
    int Next()
    {
        if (held_ >= 0)
            return held_;
        if (left_ == 0) {
            pad_ = 0;
            // Each key is drawn separately, in percent: 12 for Down, 3 for Up and Space, 20 for
            // the others. Changing the order of Keys or the number of draws changes every random
            // game.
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

} // namespace

// The order counts as well as the seeds, since the rules guard folds the games into one digest in
// this order.
std::vector<SoakGame> SoakPlay_FixedGames()
{
    std::vector<SoakGame> games;
    constexpr int RandomGames = 60, BotGames = 10;
    for (int k = 0; k < RandomGames; ++k)
        games.push_back({1000u + k, SoakPlay_RandomKeys});
    // With 11 pads this makes 33 games; the first pad gets seeds 5000, 5011 and 5022.
    for (int k = 0; k < SoakPlay_HeldCount * 3; ++k)
        games.push_back({5000u + k, SoakPlay_HeldPads[k % SoakPlay_HeldCount]});
    for (int k = 0; k < BotGames; ++k)
        games.push_back({9000u + k, SoakPlay_ByBot});
    return games;
}

bool SoakPlay_Game(const SoakGame& soak, BlocksGame& game, const std::function<bool(int frame)>& afterFrame)
{
    const int held = soak.player;
    SoakBot bot(soak.seed, 3);
    ZeroProcessState();
    Kit_SeedRandom(soak.seed);
    game = BlocksGame{};
    Game_StartUp(game);
    Input input(soak.seed * 2654435761u + 1, held < 0 ? -1 : held);

    int previousScene = 0, gameFrames = 0, afterOver = -1;
    // 0 to 11 frames of mixed input on the title, before Z alone is pressed to leave it.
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
        // Starts the count after the frame that showed game over. The next 19 frames press Z with
        // Left, and from the 20th on Z is alone.
        if (Scene == Scene_Game && Flag_GameOverShown && afterOver < 0)
            afterOver = 0;
        // Title and result frames do not count towards the limit. The caller has already seen the
        // frame that reaches it.
        if (Scene == Scene_Game && ++gameFrames >= GameFrameLimit)
            return false;
        // Two frames in a row must end on the result screen, so its own frame body has run at
        // least once.
        if (Scene == Scene_Result && previousScene == Scene_Result)
            return true;
        previousScene = Scene;
    }
}
