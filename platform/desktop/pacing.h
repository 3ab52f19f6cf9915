// How the kit holds the game to 60 frames a second on any display, decided on clock
// readings alone so that every choice can be tried on a made-up clock.
//
// A frame is shown as soon as the game has drawn it; the wait for the next frame comes
// after the present, and the input that arrived during the wait is read before the game
// draws again. So what the game draws reaches the screen at the next present.
//
// The ways of pacing:
// - Probe: vsync on, the first presents timed. Vsync is trusted only once measured at 60 Hz.
// - Vsync: the display's own 60 Hz retrace paces; re-checked every half second, so a window
//   moved to a display of another rate falls back to the timer.
// - Timer: vsync off; sleep to a deadline on the performance counter. Used in a window on
//   any display that does not run at 60 Hz (in a composited window nothing tears).
// - VsyncEvery: fullscreen on a display at a whole multiple of 60 Hz (120, 180, 240): vsync
//   stays on and each game frame is shown for the same number of retraces; the sleep ends
//   half a retrace before the one the frame is due on, so the present lands on it.
// - VsyncWhenDue: fullscreen at any other rate (75, 144, 165 Hz): vsync stays on and a frame
//   is presented at the first retrace after its deadline. No tearing; the frames are a
//   whole number of retraces long, so they are uneven by nature, and 60 a second on average.
// - Unseen: a present with vsync waited far longer than any retrace. A hidden or covered
//   Wayland window gets no frame callbacks, and SDL then waits up to about a second a
//   present: the timer paces instead, with vsync off, so the game never runs in slow
//   motion. Vsync is tried again when the window is shown or gets the focus, and otherwise
//   after a while (longer each time it is still unseen).
//
// A frame whose picture did not change is not presented (sdl_draws.h); it waits for its
// slot on the timer instead. In the ways that keep the retrace, the slot is counted in whole
// frames from the last present's return, which came at a retrace: the frame after k skipped
// ones starts a little after the k-th retrace since, so its present lands on the next
// retrace as it would have with every frame presented. The timer's 60 Hz and a display's
// own (59.94 Hz) drift apart by at most a frame every 16 s; the first present after a long
// still picture then lands a retrace early or late once, and sets the count again. The
// vsync checks time only presents of consecutive frames, and the probe presents every
// frame while it times the display.
#pragma once

#include <cstdint>

enum class PaceMode { Probe, Vsync, Timer, VsyncEvery, VsyncWhenDue, Unseen };

// When to go on after a present, and the deadline that follows.
struct PacePlan {
    std::uint64_t presentAt; // for the timer: the time the next frame starts
    std::uint64_t nextDeadline;
};

// Plans one frame of the deadline pacer. A frame late by less than a quarter period keeps
// the schedule (the next one is shorter, so the long-run rate stays 60); anything later is
// a stall (window dragged, machine suspended): the schedule restarts from now and no
// frames are run to catch up.
PacePlan Pacing_Plan(std::uint64_t deadline, std::uint64_t now, std::uint64_t period);

// True when the intervals (performance-counter ticks) are those of a display running at
// 60 Hz (59.94 Hz included, Xvfb's 62.5 Hz not): their median, and their rate leaving out
// stalls of several frames. The median alone ignores stalls but not a fast rate hidden
// under jitter: presents that come late and catch up at once. The intervals get reordered.
bool Pacing_SixtyHertz(std::uint64_t* intervals, int count, std::uint64_t frequency);

// How many retraces of a display reporting `hertz` make one 60 Hz frame: 1 to 4 for 60, 120,
// 180 and 240 Hz (59.94 Hz and its multiples included), 0 when the rate is unknown (0), -1
// for any other rate.
int Pacing_RetracesPerFrame(int hertz);

constexpr int Pacing_CheckInterval = 30;

struct Pacing {
    PaceMode mode;
    std::uint64_t frequency; // counter ticks a second
    std::uint64_t period;    // one 60 Hz frame
    bool vsyncAvailable;     // the renderer can wait for the retrace
    bool fullscreen;
    int reportedHertz; // what the display says of itself; 0 when it does not know
    int retraces;      // VsyncEvery: retraces per game frame
    std::uint64_t deadline;

    // Timing of the presents, to judge a running vsync.
    std::uint64_t lastPresent;
    int presentsSeen;
    std::uint64_t intervals[Pacing_CheckInterval];
    int intervalCount;

    // Unseen: when vsync is tried again, and how long the next wait for that will be.
    std::uint64_t retryAt;
    std::uint64_t retryAfter;
    bool presented; // a present has been seen since the start

    // The ways that keep the retrace: when the last present returned, and the frames
    // skipped since.
    std::uint64_t retraceAt;
    std::uint64_t skipped;
};

// Starts pacing. vsyncAvailable: the renderer was created with vsync and claims it.
void Pacing_Start(Pacing& pacing, std::uint64_t frequency, bool vsyncAvailable, int reportedHertz, bool fullscreen);
// The window went fullscreen or back, or moved to another display.
void Pacing_DisplayChanged(Pacing& pacing, int reportedHertz, bool fullscreen, std::uint64_t now);
// Called with the times a present was asked for and returned. Returns when the next frame
// may start (its input read and drawn): now or later.
std::uint64_t Pacing_AfterPresent(Pacing& pacing, std::uint64_t asked, std::uint64_t now);
// Called with the time a frame that is not presented ends. Returns when the next frame may
// start: its slot on the timer, as if it had been presented.
std::uint64_t Pacing_Skipped(Pacing& pacing, std::uint64_t now);
// Whether every frame must be presented: the probe times consecutive presents.
bool Pacing_PresentsEveryFrame(const Pacing& pacing);
// The window was shown, restored or given the focus: an unseen window tries vsync again.
void Pacing_WindowShown(Pacing& pacing, std::uint64_t now);
// Whether the next present should wait for the retrace.
bool Pacing_WantsVsync(const Pacing& pacing);
const char* Pacing_ModeName(PaceMode mode);
