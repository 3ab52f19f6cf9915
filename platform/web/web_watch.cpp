/*
 * Plays a recorded game back in the page, with one replay, its player and the watcher's state
 * shared by all the functions here. A load reads the replay into the player, the start call
 * readies the game and shows frame 1, and each pass then applies the keys and runs the frames the
 * state asks for. The page can also seek between passes, and hears of progress when the title
 * changes. A load must succeed before a start, because the start reads the header the load filled.
 */
#include "platform/web/web_watch.h"

#include "platform/kit.h"
#include "platform/kit_game.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_link.h"
#include "platform/replay/watch_state.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_replay.h"
#include "platform/sdl/watch_keys.h"
#include "platform/web/page_bytes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <emscripten.h>
#include <vector>

EM_JS(void, Web_WatchTold, (const char* title, const char* line, unsigned frame, unsigned frames), {
    if (typeof Module['onKelmoWatch'] === 'function')
        Module['onKelmoWatch'](UTF8ToString(title), UTF8ToString(line), frame, frames);
});

EM_JS(void, Web_ReplayRefused, (const char* line), {
    if (typeof Module['onKelmoReplayRefused'] === 'function') Module['onKelmoReplayRefused'](UTF8ToString(line));
});

EM_JS(void, Web_WatchNote, (const char* line), {
    if (typeof Module['onKelmoWatchNote'] === 'function') Module['onKelmoWatchNote'](UTF8ToString(line));
});

namespace {

// "#r=" and the characters after it.
constexpr std::size_t LinkCap = 3 + ReplayLink_MaxCharacters;

// The replay's bytes: the player points into them.
std::vector<std::uint8_t> bytes;
SdlReplay player;
WatchState state;
bool watching = false;
char told[256] = "";

// The title doubles as the change test: while it stays the same the page hears nothing, so the
// frame count it was last given may lag behind player.frames.
void Tell()
{
    char title[sizeof told];
    WatchState_Title(state, player.end, title, sizeof title);
    if (std::strcmp(title, told) == 0) {
        return;
    }
    std::memcpy(told, title, sizeof told);
    char line[256] = "";
    if (player.end.ended) {
        WatchState_EndLine(player.end, line, sizeof line);
    }
    Web_WatchTold(title, line, player.frames, player.replay.header.frames);
}

// Back to the start, and its first frame drawn.
void StartOver()
{
    SdlReplay_RunTo(player, 1);
    // Drops what was owed at the old position, so that it is not run on top of the first frame.
    state.owed = 0;
}

} // namespace

// Overwrites the bytes the player points into, so it must not run during a watch; kelmo_watch
// checks WebKit_Running before it calls this.
bool WebWatch_Load(bool link)
{
    ReplayError error;
    if (link) {
        std::vector<std::uint8_t> text;
        // The limit is one past the longest link, so a text that is too long does not look the
        // same as one exactly at the cap.
        PageBytes_Take(text, LinkCap + 1);
        if (!ReplayLink_Read(reinterpret_cast<const char*>(text.data()), text.size(), bytes, error)) {
            Web_ReplayRefused(error.text);
            return false;
        }
    } else {
        PageBytes_Take(bytes, ReplayFile_SizeCap + 1);
    }
    player = SdlReplay{};
    if (!ReplayFile_Read(bytes.data(), bytes.size(), static_cast<std::uint32_t>(Kelmo_RulesVersion()), player.replay,
                         error)) {
        // Named as kelmo-replay and the desktop name it; the page names a file itself.
        char line[sizeof error.text + 8];
        // The prefix takes 6 characters, so the 8 spare bytes keep the codec's text from being
        // cut.
        std::snprintf(line, sizeof line, "%s%s", link ? "link: " : "", error.text);
        Web_ReplayRefused(line);
        return false;
    }
    return true;
}

int WebWatch_Start()
{
    // The images that failed in the recorded run fail here too, before the game loads them.
    SdlReplay_RefuseImages(player.replay.header);
    if (Kelmo_Start() == -1) {
        return -1;
    }
    if (const char* lost = SdlReplay_LostImage(player.replay.header)) {
        char line[160];
        std::snprintf(line, sizeof line, "Bitmap/%s did not load here, but it did in the game recorded: the replay "
                      "may not play as it was played", lost);
        Web_WatchNote(line);
    }
    // Keys left from before this run are taken and dropped, or the first pass would apply them to
    // the new replay.
    WatchKey stale[16];
    WatchKeys_Take(stale, 16);
    state = WatchState{};
    // Forgets the title of an earlier run, so that the Tell below reports this replay even when
    // both titles are the same.
    told[0] = '\0';
    watching = true;
    StartOver();
    Tell();
    return 0;
}

bool WebWatch_Pass()
{
    if (Kit_Pump() != 0 || Kit_Present() != 0 || Kit_EscHeld()) {
        return false;
    }
    // Keys are applied in the order they came, before the frames are counted, so a change of speed
    // or a pause already holds for this pass.
    WatchKey keys[16];
    const int count = WatchKeys_Take(keys, 16);
    for (int i = 0; i < count; ++i) {
        if (keys[i] == WatchKey::Home) {
            StartOver();
        } else if (keys[i] == WatchKey::End) {
            // Runs just what is left: at frame 400 of 1000 that is 600 frames, and at the end it
            // is 0.
            SdlReplay_Run(player, player.replay.header.frames - player.frames);
        } else {
            WatchState_Key(state, keys[i]);
        }
    }
    const auto frames = static_cast<std::uint32_t>(WatchState_Frames(state));
    SdlReplay_Run(player, frames);
    Tell();
    return true;
}

// Clearing watching makes kelmo_watch_seek ignore the page, so a late seek cannot run frames of a
// game that has ended. The player is kept, and kelmo_watch_frame still gives its last count.
void WebWatch_End()
{
    watching = false;
    SdlInput_ReplayPad(-1);
    Kelmo_End();
}

bool WebWatch_Watching()
{
    return watching;
}

extern "C" EMSCRIPTEN_KEEPALIVE unsigned kelmo_watch_frame()
{
    return player.frames;
}

extern "C" EMSCRIPTEN_KEEPALIVE void kelmo_watch_seek(unsigned frame)
{
    if (!watching) {
        return;
    }
    const std::uint32_t last = player.replay.header.frames;
    // Paused, with no step or owed frames pending, the next pass stays on the frame sought instead
    // of running on from it.
    state.paused = true;
    state.step = false;
    state.owed = 0;
    // Clamped to the replay: with 1200 frames, 0 goes to 1 and 5000 to 1200. A negative number
    // from the page arrives as a huge unsigned one and so goes to the last frame.
    SdlReplay_RunTo(player, frame < 1 ? 1 : frame > last ? last : frame);
    Tell();
}

extern "C" EMSCRIPTEN_KEEPALIVE unsigned kelmo_replay_size_cap()
{
    return static_cast<unsigned>(ReplayFile_SizeCap);
}

extern "C" EMSCRIPTEN_KEEPALIVE unsigned kelmo_replay_link_cap()
{
    return static_cast<unsigned>(ReplayLink_MaxCharacters);
}
