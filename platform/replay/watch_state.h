// How a replay is being watched: its speed, whether it is paused, how many of the game's
// frames each shown frame runs, and the title that says all that. Decisions only: the
// watcher of each kit runs the frames (the desktop's window, desktop_run.h; the page,
// platform/web/web_watch.h).
//
// Speed changes how many game frames run per shown frame, never what a frame shows: at 8x
// eight frames run and the last is shown; at 1/4x one runs every fourth shown frame and
// the picture is shown again in between.
#pragma once

#include <cstddef>
#include <cstdint>

enum class WatchKey { Pause, Step, Faster, Slower, Home, End };

// Speeds, in quarters of a game frame per shown frame: 1/4x to 8x.
constexpr int WatchState_SpeedCount = 6;
constexpr int WatchState_Speeds[WatchState_SpeedCount] = {1, 2, 4, 8, 16, 32};
constexpr int WatchState_NormalSpeed = 2;

struct WatchState {
    int speed = WatchState_NormalSpeed; // index into WatchState_Speeds
    bool paused = false;
    bool step = false; // one frame asked for while paused
    int owed = 0;      // quarters of a frame owed to the coming shown frames
};

// Takes Pause, Step, Faster and Slower (Home and End are the watcher's, who runs frames
// for them). A step is taken only while paused; the speed stays within 1/4x and 8x.
void WatchState_Key(WatchState& state, WatchKey key);
// The game frames to run in the coming shown frame.
int WatchState_Frames(WatchState& state);

// What the watcher knows at the end of the replay: its frames, score and hash against the
// file's header.
struct WatchEnd {
    bool ended = false;
    std::uint32_t frames = 0;
    std::uint32_t headerFrames = 0;
    int score = 0;
    int headerScore = 0;
    bool hashMatches = false;
};
bool WatchState_Matches(const WatchEnd& end);
// How the replay ended, in a line: "played to its end: frames, score and hash match the
// file (frames 908, score 200)", or each of them against the file's.
void WatchState_EndLine(const WatchEnd& end, char* line, std::size_t size);

// "Kelmo - replay 2x", "Kelmo - replay 1/4x paused", and at the end whether frames, score
// and hash matched the file's header.
void WatchState_Title(const WatchState& state, const WatchEnd& end, char* title, std::size_t size);
