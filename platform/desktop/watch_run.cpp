// Watching a replay in the game's window. Each shown frame: pump, present (the picture on
// the canvas, drawn by the last frame that was drawn), Esc, the watcher's keys, then the
// frames the speed asks for, only the last of them drawn. A paused or slow replay draws
// nothing between its frames: the kit keeps the last frame's draws (sdl_draws.h) and draws
// the picture again when the window needs it, without running a frame.
#include "platform/desktop/desktop_run.h"

#include "platform/desktop/kit_mode.h"
#include "platform/desktop/left_journals.h"
#include "platform/desktop/replay_store.h"
#include "platform/kit.h"
#include "platform/kit_game.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_link.h"
#include "platform/replay/watch_state.h"
#include "platform/files/regular_file.h"
#include "platform/sdl/sdl_kit.h"
#include "platform/sdl/sdl_replay.h"
#include "platform/sdl/watch_keys.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The replay's bytes, from a file, a link or the replays folder, and what to call it in
// an error line. False after printing that line.
bool Load(const char* what, std::vector<std::uint8_t>& bytes, std::string& shown)
{
    shown = what;
    ReplayError error;
    if (std::strcmp(what, "-") == 0) {
        shown = "standard input";
        std::vector<std::uint8_t> input;
        const char* why = nullptr;
        if (!RegularFile_ReadInput(ReplayLink_InputCap, input, &why)) {
            std::fprintf(stderr, "kelmo: standard input: %s\n",
                         why == RegularFile_TooLarge ? "more than a replay file or a link holds" : why);
            return false;
        }
        if (!ReplayLink_FromInput(input, bytes, error)) {
            std::fprintf(stderr, "kelmo: standard input: %s\n", error.text);
            return false;
        }
        return true;
    }
    if (std::strstr(what, "#r=") != nullptr) {
        shown = "link";
        if (!ReplayLink_Read(what, std::strlen(what), bytes, error)) {
            std::fprintf(stderr, "kelmo: %s\n", error.text);
            return false;
        }
        return true;
    }
    if (std::strcmp(what, "last") == 0) {
        UserFolder replays;
        UserFileError problem;
        if (!ReplayStore_Open(replays, problem)) {
            std::fprintf(stderr, "kelmo: no replays to watch: %s\n", problem.text);
            return false;
        }
        // A game killed a moment ago is the last one played.
        LeftJournals_Keep(replays);
        std::string name;
        if (!ReplayStore_Last(replays, name)) {
            std::fprintf(stderr, "kelmo: no replays kept yet in %s\n", replays.path);
            UserFiles_Close(replays);
            return false;
        }
        shown = std::string(replays.path) + "/" + name;
        const bool read = UserFiles_Read(replays, name.c_str(), ReplayFile_SizeCap + 1, bytes, problem);
        UserFiles_Close(replays);
        if (!read) {
            std::fprintf(stderr, "kelmo: %s\n", problem.text);
        }
        return read;
    }
    const char* why = nullptr;
    if (!RegularFile_Read(what, ReplayFile_SizeCap + 1, bytes, &why)) {
        if (why == RegularFile_TooLarge) {
            std::fprintf(stderr, "kelmo: %s: file is over 1 MiB\n", what);
        } else {
            std::fprintf(stderr, "kelmo: %s: cannot open: %s\n", what, why);
        }
        return false;
    }
    return true;
}

// A replay being played in the window.
struct Watcher {
    SdlReplay player;
    WatchState state;
    char title[256] = "";
};

// Back to the start, and its first frame drawn.
void StartOver(Watcher& watcher)
{
    SdlReplay_RunTo(watcher.player, 1);
    watcher.state.owed = 0;
}

void ShowTitle(Watcher& watcher)
{
    char title[sizeof watcher.title];
    WatchState_Title(watcher.state, watcher.player.end, title, sizeof title);
    if (std::strcmp(title, watcher.title) != 0) {
        std::memcpy(watcher.title, title, sizeof title);
        SDL_SetWindowTitle(SdlKit_Window, title);
    }
}

// Says once, on stdout, how the replay ended, as the title shows it.
void ReportEnd(const Watcher& watcher, const char* shown)
{
    char line[256];
    WatchState_EndLine(watcher.player.end, line, sizeof line);
    std::printf("kelmo: %s: %s\n", shown, line);
    std::fflush(stdout);
}

} // namespace

int DesktopRun_Watch(const char* what, const RunObserver* observer)
{
    static std::vector<std::uint8_t> bytes;
    std::string shown;
    if (!Load(what, bytes, shown)) {
        return 2;
    }
    static Watcher watcher;
    watcher = Watcher{};
    SdlReplay& player = watcher.player;
    if (observer != nullptr) {
        player.afterFrame = observer->afterFrame;
        player.context = observer->context;
    }
    ReplayError error;
    if (!ReplayFile_Read(bytes.data(), bytes.size(), static_cast<std::uint32_t>(Kelmo_RulesVersion()), player.replay,
                         error)) {
        std::fprintf(stderr, "kelmo: %s: %s\n", shown.c_str(), error.text);
        return 2;
    }
    // The images that failed in the recorded run fail here too, before the game loads them.
    SdlReplay_RefuseImages(player.replay.header);
    KitMode_Set(KitMode::Watch);
    if (Kelmo_Start() == -1) {
        KitMode_Set(KitMode::Play);
        return -1;
    }
    // The replay may not play as it was played (and what is drawn differs).
    if (const char* lost = SdlReplay_LostImage(player.replay.header)) {
        std::fprintf(stderr, "kelmo: Bitmap/%s did not load here, but it did in the game recorded: the replay "
                     "may not play as it was played\n", lost);
    }
    StartOver(watcher);
    ShowTitle(watcher);
    bool reported = false;
    for (;;) {
        if (observer != nullptr && observer->beforePass != nullptr) {
            observer->beforePass(observer->context, player.frames);
        }
        if (Kit_Pump() != 0 || Kit_Present() != 0 || Kit_EscHeld()) {
            break;
        }
        WatchKey keys[16];
        const int count = WatchKeys_Take(keys, 16);
        for (int i = 0; i < count; ++i) {
            if (keys[i] == WatchKey::Home) {
                StartOver(watcher);
            } else if (keys[i] == WatchKey::End) {
                SdlReplay_Run(player, player.replay.header.frames - player.frames);
            } else {
                WatchState_Key(watcher.state, keys[i]);
            }
        }
        const auto frames = static_cast<std::uint32_t>(WatchState_Frames(watcher.state));
        SdlReplay_Run(player, frames);
        ShowTitle(watcher);
        if (player.end.ended && !reported) {
            ReportEnd(watcher, shown.c_str());
            reported = true;
        }
    }
    Kelmo_End();
    KitMode_Set(KitMode::Play);
    return 0;
}
