// Replays of games recorded by the desktop program itself: the shipped play loop
// (platform/desktop/desktop_run.h) on SDL's dummy driver, the soak's bot at the keys
// through key events, for games of 3, 5 and 10 minutes. Prints each replay's file and link
// size, and how long the 10-minute game's journal takes to become a replay at the next
// start, as after a kill. Figures, not a test.
//
// Usage: kelmo_desktop_replay_sizes FOLDER [MINUTES...]
//   FOLDER (made if missing) holds the replays kept; run from a folder holding Bitmap/.
// The link wraps the kit's wait for the next frame (bench/CMakeLists.txt: --wrap), so the
// games run as fast as the machine can: nothing of a frame depends on when it runs.
#include "main/frame_loop.h"
#include "main/scene_state.h"
#include "model/blocks_game.h"
#include "platform/desktop/desktop_run.h"
#include "platform/desktop/journal_file.h"
#include "platform/desktop/left_journals.h"
#include "platform/desktop/replay_store.h"
#include "platform/desktop/user_files.h"
#include "platform/kit.h"
#include "platform/kit_game.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_link.h"
#include "platform/sdl/sdl_input.h"
#include "harness/soak_bot.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// No wait for the next frame's time: the frames run back to back.
extern "C++" void WrapWait(std::uint64_t) asm("__wrap__Z15FrameWait_Untilm");
void WrapWait(std::uint64_t) {}

namespace {

// The pad bits the bot presses, and Esc.
constexpr int Bits[] = {Pad_Down, Pad_Left, Pad_Right, Pad_Up, Pad_Z, Pad_X, Pad_C, Pad_A, Pad_Esc};

void Push(SDL_Scancode key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&event);
}

// The bot at the keys for `limit` frames, then Esc. A game that tops out before goes to
// the result screen and waits there (the program plays one game a run): `overAt` says
// when. The journal as it stood in the last frame is copied to `journalCopy`.
struct Player {
    SoakBot bot{2026, 1};
    std::uint32_t frames = 0;
    std::uint32_t limit = 0;
    std::uint32_t overAt = 0;
    int held = 0;
    int want = 0;
    int changes = 0;
    std::string replays;
    std::string journalCopy;

    void BeforePass(std::uint32_t done)
    {
        if (done >= limit) {
            want = Pad_Esc;
        }
        for (int bit : Bits) {
            if ((want ^ held) & bit) {
                Push(SdlInput_KeyFor(bit), (want & bit) != 0);
            }
        }
        changes += want != held;
        held = want;
    }

    void AfterFrame(std::uint32_t done)
    {
        frames = done;
        if (Scene == Scene_Title) {
            want = done > 30 && held == 0 ? Pad_Z : 0;
        } else if (Scene == Scene_Game && !Flag_GameOverShown) {
            want = bot.Next(Kelmo_Record());
        } else if (Scene == Scene_Game) {
            overAt = overAt != 0 ? overAt : done;
            want = held == 0 ? Pad_Z : 0; // Z alone, freshly pressed, leaves the game-over screen
        } else {
            want = 0;
        }
        if (done + 1 == limit && !journalCopy.empty()) {
            for (const auto& entry : fs::directory_iterator(replays)) {
                if (entry.path().extension() == JournalFile_Suffix) {
                    fs::copy_file(entry.path(), journalCopy, fs::copy_options::overwrite_existing);
                }
            }
        }
    }

    static void Before(void* self, std::uint32_t done) { static_cast<Player*>(self)->BeforePass(done); }
    static void After(void* self, std::uint32_t done) { static_cast<Player*>(self)->AfterFrame(done); }
};

std::vector<unsigned char> Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelmo_desktop_replay_sizes FOLDER [MINUTES...]\n");
        return 2;
    }
    std::vector<int> lengths;
    for (int i = 2; i < argc; ++i) {
        lengths.push_back(std::atoi(argv[i]));
    }
    if (lengths.empty()) {
        lengths = {3, 5, 10};
    }
    const fs::path folder = fs::absolute(argv[1]);
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("XDG_RUNTIME_DIR", (folder / "runtime").string().c_str(), 1);
    const std::string base = "https://example.org/kelmo/";

    std::printf("Games recorded by the desktop play loop (dummy driver, the soak's bot at the keys)\n");
    std::printf("%8s %8s %9s %8s %9s %10s %10s %12s\n", "minutes", "frames", "over at", "score", "changes/s",
                "file bytes", "link chars", "link+base");
    fs::path longest;
    fs::path journal;
    for (int minutes : lengths) {
        const fs::path home = folder / ("play-" + std::to_string(minutes));
        fs::remove_all(home);
        SDL_setenv("XDG_DATA_HOME", home.string().c_str(), 1);
        Player player;
        player.limit = static_cast<std::uint32_t>(minutes) * 3600;
        player.replays = (home / "kelmo" / "replays").string();
        if (minutes == lengths.back()) {
            journal = folder / "left.journal";
            player.journalCopy = journal.string();
        }
        RunObserver observer;
        observer.beforePass = Player::Before;
        observer.afterFrame = Player::After;
        observer.context = &player;
        if (DesktopRun_Play(&observer) != 0) {
            std::fprintf(stderr, "the game did not start\n");
            return 1;
        }
        for (const auto& entry : fs::directory_iterator(player.replays)) {
            const std::vector<unsigned char> bytes = Slurp(entry.path());
            const std::size_t link = ReplayLink_Make(bytes.data(), bytes.size()).size();
            Replay replay;
            ReplayError error;
            ReplayFile_Read(bytes.data(), bytes.size(), static_cast<std::uint32_t>(Kelmo_RulesVersion()), replay, error);
            std::printf("%8d %8u %9u %8d %9.2f %10zu %10zu %12zu\n", minutes, replay.header.frames, player.overAt,
                        replay.header.score, player.changes * 60.0 / replay.header.frames, bytes.size(), link,
                        base.size() + link);
            longest = entry.path();
        }
    }
    std::printf("kept: %s\n", longest.string().c_str());

    // The longest game's journal as a kill would have left it, made a replay at a start.
    const fs::path killed = folder / "killed";
    fs::remove_all(killed);
    fs::create_directories(killed / "kelmo" / "replays");
    fs::copy_file(journal, killed / "kelmo" / "replays" / "1-1.journal");
    SDL_setenv("XDG_DATA_HOME", killed.string().c_str(), 1);
    UserFolder replays;
    UserFileError error;
    if (!ReplayStore_Open(replays, error)) {
        std::fprintf(stderr, "%s\n", error.text);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const int played = LeftJournals_Keep(replays);
    const auto took = std::chrono::steady_clock::now() - start;
    UserFiles_Close(replays);
    std::printf("the %d-minute game's journal (%ju bytes) made a replay at the next start in %.1f ms (%d played)\n",
                lengths.back(), static_cast<std::uintmax_t>(fs::file_size(journal)),
                std::chrono::duration<double, std::milli>(took).count(), played);
    return 0;
}
