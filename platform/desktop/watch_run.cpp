// Watching a replay in the game's window. Each shown frame: pump, present (the picture on
// the canvas, drawn by the last frame that was drawn), Esc, the watcher's keys, then the
// frames the speed asks for, only the last of them drawn. The picture is always kept on
// the canvas (kit_mode.h), so a paused or slow replay shows its last picture again
// without running a frame.
#include "platform/desktop/desktop_run.h"

#include "platform/desktop/kit_mode.h"
#include "platform/desktop/left_journals.h"
#include "platform/desktop/picture_canvas.h"
#include "platform/desktop/replay_store.h"
#include "platform/desktop/watch_keys.h"
#include "platform/desktop/watch_state.h"
#include "platform/kit.h"
#include "platform/kit_game.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_link.h"
#include "platform/replay/replay_pads.h"
#include "platform/sdl/regular_file.h"
#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_kit.h"

#include <cinttypes>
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
    Replay replay;
    PadReader pads;
    std::uint32_t frames = 0; // frames run since the start
    WatchState state;
    WatchEnd end;
    const RunObserver* observer = nullptr;
    char title[256] = "";
};

// Once every frame has run: how the replay came out against its header.
void NoteEnd(Watcher& watcher)
{
    const ReplayHeader& header = watcher.replay.header;
    watcher.end = WatchEnd{true, watcher.frames, header.frames, Kelmo_Score(), header.score,
                           Kelmo_StateHash() == header.hash};
}

void RunFrame(Watcher& watcher, bool drawn)
{
    const int pad = ReplayPads_Read(watcher.pads);
    if (pad < 0) {
        return;
    }
    SdlKit_SetDrawing(drawn);
    if (drawn) {
        Kit_Clear();
    }
    SdlInput_ReplayPad(pad);
    Kelmo_Frame();
    SdlKit_SetDrawing(true);
    ++watcher.frames;
    if (watcher.observer != nullptr && watcher.observer->afterFrame != nullptr) {
        watcher.observer->afterFrame(watcher.observer->context, watcher.frames);
    }
    if (watcher.frames == watcher.replay.header.frames) {
        NoteEnd(watcher);
    }
}

// Runs `count` frames (fewer once the replay ends); only the last one run is drawn.
void RunFrames(Watcher& watcher, std::uint32_t count)
{
    const std::uint32_t left = watcher.replay.header.frames - watcher.frames;
    count = count < left ? count : left;
    for (std::uint32_t i = 0; i < count; ++i) {
        RunFrame(watcher, i + 1 == count);
    }
}

// Back to the start as the recorded run started, then `frames` frames run again with only
// the last one drawn.
void RunTo(Watcher& watcher, std::uint32_t frames)
{
    Kelmo_Restart();
    Kit_SeedRandom(watcher.replay.header.seed);
    ReplayPads_StartReading(watcher.pads, watcher.replay.pads, watcher.replay.padSize, watcher.replay.header.frames);
    watcher.frames = 0;
    watcher.end = WatchEnd{};
    watcher.state.owed = 0;
    if (watcher.replay.header.frames == 0) {
        NoteEnd(watcher);
    }
    RunFrames(watcher, frames);
}

// Back to the start, and its first frame drawn.
void StartOver(Watcher& watcher)
{
    RunTo(watcher, 1);
}

void ShowTitle(Watcher& watcher)
{
    char title[sizeof watcher.title];
    WatchState_Title(watcher.state, watcher.end, title, sizeof title);
    if (std::strcmp(title, watcher.title) != 0) {
        std::memcpy(watcher.title, title, sizeof title);
        SDL_SetWindowTitle(SdlKit_Window, title);
    }
}

// Says once, on stdout, how the replay ended, as the title shows it.
void ReportEnd(const Watcher& watcher, const char* shown)
{
    const WatchEnd& end = watcher.end;
    if (WatchState_Matches(end)) {
        std::printf("kelmo: %s: played to its end: frames, score and hash match the file (frames %" PRIu32
                    ", score %d)\n", shown, end.frames, end.score);
    } else {
        std::printf("kelmo: %s: played to its end: frames %" PRIu32 " (file %" PRIu32 "), score %d (file %d), "
                    "hash %s\n", shown, end.frames, end.headerFrames, end.score, end.headerScore,
                    end.hashMatches ? "matches" : "differs");
    }
    std::fflush(stdout);
}

// An image the recorded run had that failed to load here: the replay may not play as it
// was played (and what is drawn differs).
void WarnOfImages(const ReplayHeader& header)
{
    for (int k = 0; k < ReplayFile_ImageCount; ++k) {
        if ((header.missingImages >> k & 1) == 0 && SdlImages_Failed(ReplayFile_ImageNames[k])) {
            std::fprintf(stderr, "kelmo: Bitmap/%s did not load here, but it did in the game recorded: the replay "
                         "may not play as it was played\n", ReplayFile_ImageNames[k]);
        }
    }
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
    watcher.observer = observer;
    ReplayError error;
    if (!ReplayFile_Read(bytes.data(), bytes.size(), static_cast<std::uint32_t>(Kelmo_RulesVersion()), watcher.replay,
                         error)) {
        std::fprintf(stderr, "kelmo: %s: %s\n", shown.c_str(), error.text);
        return 2;
    }
    // The images that failed in the recorded run fail here too, before the game loads them.
    for (int k = 0; k < ReplayFile_ImageCount; ++k) {
        if (watcher.replay.header.missingImages >> k & 1) {
            SdlImages_Refuse(ReplayFile_ImageNames[k]);
        }
    }
    KitMode_Set(KitMode::Watch);
    if (Kelmo_Start() == -1) {
        KitMode_Set(KitMode::Play);
        return -1;
    }
    WarnOfImages(watcher.replay.header);
    StartOver(watcher);
    ShowTitle(watcher);
    bool reported = false;
    for (;;) {
        if (observer != nullptr && observer->beforePass != nullptr) {
            observer->beforePass(observer->context, watcher.frames);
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
                RunFrames(watcher, watcher.replay.header.frames - watcher.frames);
            } else {
                WatchState_Key(watcher.state, keys[i]);
            }
        }
        const auto frames = static_cast<std::uint32_t>(WatchState_Frames(watcher.state));
        // A canvas made anew (the window resized, a lost device) holds no picture: a paused
        // or slow replay would show black until its next frame, so its frame is drawn again.
        if (PictureCanvas_Remade() && frames == 0 && watcher.frames > 0) {
            const WatchState state = watcher.state;
            RunTo(watcher, watcher.frames);
            watcher.state = state;
        }
        RunFrames(watcher, frames);
        ShowTitle(watcher);
        if (watcher.end.ended && !reported) {
            ReportEnd(watcher, shown.c_str());
            reported = true;
        }
    }
    Kelmo_End();
    KitMode_Set(KitMode::Play);
    return 0;
}
