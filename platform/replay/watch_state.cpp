/*
 * Turns key presses into a watching state, and that state into the number of game frames to run
 * for a shown frame. Slow speeds work by carrying quarters over between calls, so
 * WatchState_Frames must be called once per shown frame. The end line and the title share one test
 * of whether the replay matched.
 */
#include "platform/replay/watch_state.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Indexed like WatchState_Speeds, so both keep one order; a missing name would be a null pointer
// in the title.
const char* const SpeedNames[WatchState_SpeedCount] = {"1/4x", "1/2x", "1x", "2x", "4x", "8x"};

} // namespace

void WatchState_Key(WatchState& state, WatchKey key)
{
    switch (key) {
    case WatchKey::Pause:
        state.paused = !state.paused;
        // Quarters already owed are dropped: at 1/4x with 3 owed, pausing and resuming puts the
        // next game frame four shown frames away.
        state.owed = 0;
        state.step = false;
        break;
    case WatchKey::Step:
        state.step = state.paused;
        break;
    case WatchKey::Faster:
        state.speed = state.speed + 1 < WatchState_SpeedCount ? state.speed + 1 : state.speed;
        break;
    case WatchKey::Slower:
        state.speed = state.speed > 0 ? state.speed - 1 : 0;
        break;
    case WatchKey::Home:
    case WatchKey::End:
        break;
    }
}

int WatchState_Frames(WatchState& state)
{
    if (state.paused) {
        const int frames = state.step ? 1 : 0;
        // Spent by this call, so one press runs one frame; paused calls add nothing to owed.
        state.step = false;
        return frames;
    }
    // At 1/4x owed reaches 1, 2, 3, 4 and gives 0, 0, 0, 1 frames; at 8x each call adds 32 and
    // gives 8.
    state.owed += WatchState_Speeds[state.speed];
    const int frames = state.owed / 4;
    state.owed %= 4;
    return frames;
}

bool WatchState_Matches(const WatchEnd& end)
{
    return end.frames == end.headerFrames && end.score == end.headerScore && end.hashMatches;
}

void WatchState_EndLine(const WatchEnd& end, char* line, std::size_t size)
{
    if (WatchState_Matches(end)) {
        std::snprintf(line, size, "played to its end: frames, score and hash match the file (frames %" PRIu32
                      ", score %d)", end.frames, end.score);
    } else {
        std::snprintf(line, size, "played to its end: frames %" PRIu32 " (file %" PRIu32 "), score %d (file %d), "
                      "hash %s", end.frames, end.headerFrames, end.score, end.headerScore,
                      end.hashMatches ? "matches" : "differs");
    }
}

void WatchState_Title(const WatchState& state, const WatchEnd& end, char* title, std::size_t size)
{
    const char* speed = SpeedNames[state.speed];
    if (!end.ended) {
        std::snprintf(title, size, "Kelmo - replay %s%s", speed, state.paused ? " paused" : "");
    } else if (WatchState_Matches(end)) {
        std::snprintf(title, size, "Kelmo - replay %s - ended: frames, score and hash match the file", speed);
    } else {
        std::snprintf(title, size,
                      "Kelmo - replay %s - ended: frames %" PRIu32 " (file %" PRIu32 "), score %d (file %d), hash %s",
                      speed, end.frames, end.headerFrames, end.score, end.headerScore,
                      end.hashMatches ? "matches" : "differs");
    }
}
