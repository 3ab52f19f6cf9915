// The pacing decisions, on made-up clock readings (a clock of 1 000 000 ticks a second) and
// made-up displays.
#include <gtest/gtest.h>

#include "platform/desktop/pacing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::uint64_t Frequency = 1000000;
constexpr std::uint64_t Period = Frequency / 60; // 16666 ticks

TEST(PacerPlan, KeepsTheScheduleAndResynchronisesAfterAStall)
{
    const struct {
        const char* what;
        std::uint64_t deadline;
        std::uint64_t now;
        std::uint64_t presentAt;
        std::uint64_t nextDeadline;
    } cases[] = {
        {"first frame", 0, 5000, 5000, 5000 + Period},
        {"early: wait for the deadline", 100000, 90000, 100000, 100000 + Period},
        {"on time", 100000, 100000, 100000, 100000 + Period},
        {"a little late: present now, keep the schedule", 100000, 102000, 102000, 100000 + Period},
        {"a quarter period late: start over from now", 100000, 100000 + Period / 4, 100000 + Period / 4,
         100000 + Period / 4 + Period},
        {"stalled a second: no catch-up frames", 100000, 1100000, 1100000, 1100000 + Period},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PacePlan plan = Pacing_Plan(c.deadline, c.now, Period);
        EXPECT_EQ(plan.presentAt, c.presentAt);
        EXPECT_EQ(plan.nextDeadline, c.nextDeadline);
    }
}

TEST(PacerPlan, FramesAfterAStallComeAtTheNormalRate)
{
    std::uint64_t deadline = 100000;
    // The machine wakes two seconds late, then every frame takes no time at all.
    std::uint64_t now = deadline + 2 * Frequency;
    std::uint64_t previous = 0;
    for (int frame = 0; frame < 5; ++frame) {
        const PacePlan plan = Pacing_Plan(deadline, now, Period);
        if (frame > 0) {
            EXPECT_EQ(plan.presentAt - previous, Period) << frame;
        }
        previous = plan.presentAt;
        deadline = plan.nextDeadline;
        now = plan.presentAt;
    }
}

std::vector<std::uint64_t> Intervals(double hertz, int count)
{
    return std::vector<std::uint64_t>(count, static_cast<std::uint64_t>(Frequency / hertz));
}

TEST(PacerVsync, TrustedOnlyAtSixtyHertz)
{
    const struct {
        const char* what;
        double hertz;
        bool trusted;
    } cases[] = {
        {"60 Hz", 60.0, true},        {"59.94 Hz", 59.94, true},
        {"Xvfb's 62.5 Hz", 62.5, false}, {"50 Hz", 50.0, false},
        {"75 Hz", 75.0, false},        {"120 Hz", 120.0, false},
        {"144 Hz", 144.0, false},      {"no wait at all", 7000.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint64_t> intervals = Intervals(c.hertz, 30);
        EXPECT_EQ(Pacing_SixtyHertz(intervals.data(), 30, Frequency), c.trusted);
    }
}

// Presents that come back late and catch up at once, as on a busy machine: lateness of 0,
// 0.3, 0.6 and 2.2 ms in turn after each retrace.
const std::vector<std::uint64_t> LateAndCatchingUp = {0, 300, 600, 2200};

std::vector<std::uint64_t> Jittered(double hertz, int count)
{
    std::vector<std::uint64_t> intervals;
    const double retrace = Frequency / hertz;
    for (int i = 1; i <= count; ++i) {
        const size_t late = LateAndCatchingUp.size();
        intervals.push_back(static_cast<std::uint64_t>(retrace) + LateAndCatchingUp[i % late] - LateAndCatchingUp[(i - 1) % late]);
    }
    return intervals;
}

TEST(PacerVsync, AFastRateUnderJitterIsNotSixtyHertz)
{
    // Xvfb's 62.5 Hz on a busy machine: intervals of 16.3, 16.3, 17.6 and 13.8 ms, whose
    // median (16.3 ms) is that of 60 Hz while the presents come 62.5 times a second. Trusting
    // the median alone let one run play 62.45 frames a second.
    std::vector<std::uint64_t> xvfb = Jittered(62.5, 30);
    std::vector<std::uint64_t> sorted = xvfb;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_GT(sorted[15], 16200u) << "the case must fool a median";
    EXPECT_FALSE(Pacing_SixtyHertz(xvfb.data(), 30, Frequency));

    std::vector<std::uint64_t> sixty = Jittered(60.0, 30);
    EXPECT_TRUE(Pacing_SixtyHertz(sixty.data(), 30, Frequency)) << "the same jitter on a real 60 Hz display";
    std::vector<std::uint64_t> ntsc = Jittered(59.94, 30);
    EXPECT_TRUE(Pacing_SixtyHertz(ntsc.data(), 30, Frequency));

    // A few missed retraces make the rate slower, never faster: still the display's own.
    std::vector<std::uint64_t> missed = Intervals(60.0, 30);
    missed[4] = missed[11] = 2 * Period;
    EXPECT_TRUE(Pacing_SixtyHertz(missed.data(), 30, Frequency));
    // Waits of a second (a hidden window) are no rate at all.
    std::vector<std::uint64_t> waits = Intervals(1.0, 30);
    EXPECT_FALSE(Pacing_SixtyHertz(waits.data(), 30, Frequency));
}

TEST(PacerVsync, StallsAmongTheFramesDoNotDecide)
{
    std::vector<std::uint64_t> intervals = Intervals(60.0, 30);
    intervals[3] = Frequency;         // a second-long stall
    intervals[17] = 2 * Period;       // a missed vertical retrace
    intervals[25] = Period / 10;      // and a short one after it
    EXPECT_TRUE(Pacing_SixtyHertz(intervals.data(), 30, Frequency));

    std::vector<std::uint64_t> fast = Intervals(144.0, 30);
    fast[0] = Frequency;
    fast[1] = Period;
    EXPECT_FALSE(Pacing_SixtyHertz(fast.data(), 30, Frequency));
}

TEST(PacerRetraces, WholeMultiplesOfSixtyHertz)
{
    const struct {
        int hertz;
        int retraces;
    } cases[] = {
        {0, 0},   {59, 1},   {60, 1},   {61, 1},  {62, -1}, {50, -1},  {75, -1}, {119, 2},
        {120, 2}, {144, -1}, {165, -1}, {180, 3}, {240, 4}, {239, 4},  {300, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pacing_RetracesPerFrame(c.hertz), c.retraces) << c.hertz << " Hz";
    }
}

// A display and a clock made up for the pacing. A present with vsync returns at the
// display's next retrace (unless the driver ignores vsync); without it, at once. Each frame
// of the game takes a little time before its present, and a sleep ends when it was asked to.
struct Display {
    double hertz;
    bool vsyncBlocks = true;
    // Lateness of the presents' return after the retrace, in turn.
    std::vector<std::uint64_t> late = {};
    // While hidden (from, until), a present with vsync waits a second: SDL's limit on Wayland
    // when no frame callback comes. Shown again, it returns at the next retrace.
    std::uint64_t hiddenFrom = 0;
    std::uint64_t hiddenUntil = 0;
};

struct Presents {
    std::vector<std::uint64_t> presents; // when each present returned
    std::vector<bool> vsync;             // whether it waited for the retrace
};

constexpr std::uint64_t FrameCost = 700;

std::uint64_t NextRetrace(const Display& display, std::uint64_t now)
{
    const double retrace = Frequency / display.hertz;
    return static_cast<std::uint64_t>(std::ceil((std::floor(now / retrace) + 1) * retrace));
}

// One frame: the game's work, the present, the pacer's wait.
void PlayFrame(Pacing& pacing, const Display& display, std::uint64_t& now, Presents& run)
{
    now += FrameCost;
    const std::uint64_t asked = now;
    const bool vsync = Pacing_WantsVsync(pacing);
    if (vsync && display.vsyncBlocks) {
        if (now >= display.hiddenFrom && now < display.hiddenUntil) {
            now = std::min(now + Frequency, NextRetrace(display, display.hiddenUntil));
        } else {
            now = NextRetrace(display, now);
            if (!display.late.empty()) {
                now += display.late[run.presents.size() % display.late.size()];
            }
        }
    }
    run.presents.push_back(now);
    run.vsync.push_back(vsync);
    now = std::max(now, Pacing_AfterPresent(pacing, asked, now));
}

void Play(Pacing& pacing, const Display& display, int frames, std::uint64_t& now, Presents& run)
{
    for (int frame = 0; frame < frames; ++frame) {
        PlayFrame(pacing, display, now, run);
    }
}

// Plays until the clock reaches `until`; the ways of pacing used meanwhile go to `modes`.
void PlayUntil(Pacing& pacing, const Display& display, std::uint64_t until, std::uint64_t& now, Presents& run,
               std::vector<PaceMode>* modes = nullptr)
{
    while (now < until) {
        PlayFrame(pacing, display, now, run);
        if (modes != nullptr) {
            modes->push_back(pacing.mode);
        }
    }
}

// Game frames a second over the last `frames` presents of a run.
double Rate(const Presents& run, int frames)
{
    const std::uint64_t span = run.presents.back() - run.presents[run.presents.size() - 1 - frames];
    return frames * static_cast<double>(Frequency) / static_cast<double>(span);
}

TEST(Pacing, AdvancesSixtyFramesASecondOnEveryDisplay)
{
    const struct {
        const char* what;
        double hertz;
        int reported;
        bool fullscreen;
        PaceMode mode;
    } cases[] = {
        {"window, 60 Hz", 60.0, 60, false, PaceMode::Vsync},
        {"window, 59.94 Hz", 59.94, 59, false, PaceMode::Vsync},
        {"window, Xvfb's 62.5 Hz, rate unknown", 62.5, 0, false, PaceMode::Timer},
        {"window, 144 Hz", 144.0, 144, false, PaceMode::Timer},
        {"window, 120 Hz", 120.0, 120, false, PaceMode::Timer},
        {"fullscreen, 60 Hz", 60.0, 60, true, PaceMode::Vsync},
        {"fullscreen, 120 Hz", 120.0, 120, true, PaceMode::VsyncEvery},
        {"fullscreen, 240 Hz", 240.0, 240, true, PaceMode::VsyncEvery},
        {"fullscreen, 75 Hz", 75.0, 75, true, PaceMode::VsyncWhenDue},
        {"fullscreen, 144 Hz", 144.0, 144, true, PaceMode::VsyncWhenDue},
        {"fullscreen, 165 Hz", 165.0, 165, true, PaceMode::VsyncWhenDue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pacing pacing;
        Pacing_Start(pacing, Frequency, true, c.reported, c.fullscreen);
        const Display display{c.hertz};
        std::uint64_t now = 12345;
        Presents run;
        Play(pacing, display, 1200, now, run);
        EXPECT_EQ(pacing.mode, c.mode) << Pacing_ModeName(pacing.mode);
        // Exactly 60 on average, whatever the display; 59.94 Hz is the display's own 60.
        EXPECT_NEAR(Rate(run, 600), c.hertz == 59.94 ? 59.94 : 60.0, 0.05);
    }
}

TEST(Pacing, FullscreenAtAWholeMultipleShowsEveryFrameForTheSameRetraces)
{
    for (const double hertz : {120.0, 180.0, 240.0}) {
        SCOPED_TRACE(hertz);
        Pacing pacing;
        Pacing_Start(pacing, Frequency, true, static_cast<int>(hertz), true);
        const Display display{hertz};
        std::uint64_t now = 5000;
        Presents run;
        Play(pacing, display, 300, now, run);
        const double retrace = Frequency / hertz;
        for (size_t i = 1; i < run.presents.size(); ++i) {
            ASSERT_TRUE(run.vsync[i]) << "a present without vsync tears";
            const double retraces = (run.presents[i] - run.presents[i - 1]) / retrace;
            ASSERT_NEAR(retraces, hertz / 60.0, 0.01) << "frame " << i;
        }
    }
}

TEST(Pacing, FullscreenAtAnOddRateShowsFramesOnWholeRetracesWhenDue)
{
    Pacing pacing;
    Pacing_Start(pacing, Frequency, true, 144, true);
    const Display display{144.0};
    std::uint64_t now = 5000;
    Presents run;
    Play(pacing, display, 600, now, run);
    const double retrace = Frequency / 144.0;
    // From the second frame on: the first one goes at once.
    for (size_t i = 2; i < run.presents.size(); ++i) {
        ASSERT_TRUE(run.vsync[i]);
        const double retraces = (run.presents[i] - run.presents[i - 1]) / retrace;
        // 144 / 60 = 2.4 retraces a frame: two or three, never a torn part of one.
        ASSERT_TRUE(std::fabs(retraces - 2) < 0.01 || std::fabs(retraces - 3) < 0.01) << retraces;
    }
}

TEST(Pacing, TimerFramesAreEvenAndVsyncStaysOff)
{
    Pacing pacing;
    Pacing_Start(pacing, Frequency, true, 0, false);
    const Display display{62.5};
    std::uint64_t now = 777;
    Presents run;
    Play(pacing, display, 300, now, run);
    ASSERT_EQ(pacing.mode, PaceMode::Timer);
    // Once the probe has given up on the 62.5 Hz retrace, every frame is one period long.
    for (size_t i = run.presents.size() - 200; i < run.presents.size(); ++i) {
        ASSERT_FALSE(run.vsync[i]);
        ASSERT_EQ(run.presents[i] - run.presents[i - 1], Period) << i;
    }
}

TEST(Pacing, XvfbUnderLoadIsNotTakenForSixtyHertz)
{
    const struct {
        const char* what;
        double hertz;
        PaceMode mode;
        double rate;
    } cases[] = {
        {"Xvfb's 62.5 Hz, presents late and catching up", 62.5, PaceMode::Timer, 60.0},
        {"a 60 Hz display, the same jitter", 60.0, PaceMode::Vsync, 60.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pacing pacing;
        Pacing_Start(pacing, Frequency, true, 0, false);
        Display display{c.hertz};
        display.late = LateAndCatchingUp;
        std::uint64_t now = 4321;
        Presents run;
        std::vector<PaceMode> modes;
        PlayUntil(pacing, display, 10 * Frequency, now, run, &modes);
        EXPECT_EQ(pacing.mode, c.mode) << Pacing_ModeName(pacing.mode);
        if (c.mode == PaceMode::Timer) {
            EXPECT_EQ(std::count(modes.begin(), modes.end(), PaceMode::Vsync), 0) << "never trusted, not even once";
        }
        EXPECT_NEAR(Rate(run, 540), c.rate, 0.05);
    }
}

// Frames, and the longest gap between two, among the presents from `from` to `until`.
struct Span {
    int frames;
    int longGaps; // gaps of more than 4 frames
    std::uint64_t longest;
};

Span SpanOf(const Presents& run, std::uint64_t from, std::uint64_t until)
{
    Span span{0, 0, 0};
    std::uint64_t previous = 0;
    for (const std::uint64_t at : run.presents) {
        if (at < from || at >= until) {
            continue;
        }
        if (previous != 0) {
            const std::uint64_t gap = at - previous;
            span.longest = std::max(span.longest, gap);
            span.longGaps += gap > 4 * Period ? 1 : 0;
        }
        previous = at;
        ++span.frames;
    }
    return span;
}

// A Wayland window hidden or covered with vsync on: each present would wait about a second.
TEST(Pacing, AnUnseenWindowPacesByTheTimerAndGoesBackToVsync)
{
    for (const bool event : {false, true}) {
        SCOPED_TRACE(event ? "shown with an event" : "shown without an event");
        Pacing pacing;
        Pacing_Start(pacing, Frequency, true, 60, false);
        Display display{60.0};
        display.hiddenFrom = 2 * Frequency;
        display.hiddenUntil = 12 * Frequency;
        std::uint64_t now = 999;
        Presents run;
        PlayUntil(pacing, display, display.hiddenFrom, now, run);
        ASSERT_EQ(pacing.mode, PaceMode::Vsync);

        std::vector<PaceMode> modes;
        PlayUntil(pacing, display, display.hiddenUntil, now, run, &modes);
        EXPECT_EQ(std::count(modes.begin(), modes.end(), PaceMode::Vsync), 0) << "a second's wait is no 60 Hz";
        // Hidden for ten seconds: the first wait, then tries of vsync after 2, 4 and 8
        // seconds at most, each costing one wait; at 60 frames a second in between.
        const Span hidden = SpanOf(run, display.hiddenFrom, display.hiddenUntil);
        EXPECT_LE(hidden.longGaps, 3);
        EXPECT_LE(hidden.longest, Frequency + Period);
        EXPECT_GE(hidden.frames, 60 * (10 - hidden.longGaps) - 60);
        const size_t last = run.presents.size() - 1;
        EXPECT_FALSE(run.vsync[last]);
        EXPECT_EQ(run.presents[last] - run.presents[last - 1], Period) << "the timer's frames are even";

        if (event) {
            Pacing_WindowShown(pacing, now);
            PlayUntil(pacing, display, display.hiddenUntil + Frequency, now, run);
        } else {
            PlayUntil(pacing, display, display.hiddenUntil + 10 * Frequency, now, run);
        }
        EXPECT_EQ(pacing.mode, PaceMode::Vsync) << Pacing_ModeName(pacing.mode);
        EXPECT_NEAR(Rate(run, 30), 60.0, 0.05);
    }
}

TEST(Pacing, AWindowHiddenFromTheStartIsNeverTakenForSixtyHertz)
{
    for (const bool fullscreen : {false, true}) {
        Pacing pacing;
        Pacing_Start(pacing, Frequency, true, fullscreen ? 120 : 60, fullscreen);
        Display display{fullscreen ? 120.0 : 60.0};
        display.hiddenUntil = 30 * Frequency;
        std::uint64_t now = 1;
        Presents run;
        std::vector<PaceMode> modes;
        PlayUntil(pacing, display, 20 * Frequency, now, run, &modes);
        EXPECT_EQ(std::count(modes.begin(), modes.end(), PaceMode::Vsync), 0);
        EXPECT_EQ(pacing.mode, PaceMode::Unseen) << Pacing_ModeName(pacing.mode);
        // 2 + 4 + 8 seconds between the tries, then 8 at most: far more time at the timer's
        // 60 frames a second than in waits.
        const Span span = SpanOf(run, 0, 20 * Frequency);
        EXPECT_LE(span.longGaps, 5);
        EXPECT_GE(span.frames, 60 * (20 - span.longGaps) - 60);
    }
}

TEST(Pacing, FallsBackToTheTimerWhenVsyncDoesNotWait)
{
    const struct {
        const char* what;
        int reported;
        bool fullscreen;
    } cases[] = {
        {"window, 60 Hz", 60, false},
        {"fullscreen, 120 Hz", 120, true},
        {"fullscreen, 144 Hz", 144, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pacing pacing;
        Pacing_Start(pacing, Frequency, true, c.reported, c.fullscreen);
        Display display{static_cast<double>(c.reported)};
        display.vsyncBlocks = false;
        std::uint64_t now = 1;
        Presents run;
        // Half a second of frames at most before it notices.
        Play(pacing, display, 60, now, run);
        Play(pacing, display, 600, now, run);
        EXPECT_NEAR(Rate(run, 600), 60.0, 0.05);
        if (c.fullscreen && c.reported == 144) {
            // Presenting when due paces by the deadline anyway; it keeps the retrace.
            EXPECT_EQ(pacing.mode, PaceMode::VsyncWhenDue);
        } else {
            EXPECT_EQ(pacing.mode, PaceMode::Timer);
        }
    }
}

TEST(Pacing, WithoutVsyncTheTimerPacesEverywhere)
{
    for (const bool fullscreen : {false, true}) {
        Pacing pacing;
        Pacing_Start(pacing, Frequency, false, 120, fullscreen);
        EXPECT_EQ(pacing.mode, PaceMode::Timer);
        EXPECT_FALSE(Pacing_WantsVsync(pacing));
    }
}

TEST(Pacing, TogglingFullscreenChoosesAgain)
{
    Pacing pacing;
    Pacing_Start(pacing, Frequency, true, 144, false);
    EXPECT_EQ(pacing.mode, PaceMode::Timer);
    std::uint64_t now = 1000;
    Presents run;
    const Display display{144.0};
    Play(pacing, display, 100, now, run);
    Pacing_DisplayChanged(pacing, 144, true, now);
    EXPECT_EQ(pacing.mode, PaceMode::VsyncWhenDue);
    Play(pacing, display, 100, now, run);
    Pacing_DisplayChanged(pacing, 144, false, now);
    EXPECT_EQ(pacing.mode, PaceMode::Timer);
    Play(pacing, display, 600, now, run);
    EXPECT_NEAR(Rate(run, 700), 60.0, 0.1);

    // The same display again is no change: a running vsync is not measured anew.
    Pacing sixty;
    Pacing_Start(sixty, Frequency, true, 60, false);
    const Display sixtyHertz{60.0};
    Play(sixty, sixtyHertz, 60, now, run);
    ASSERT_EQ(sixty.mode, PaceMode::Vsync);
    Pacing_DisplayChanged(sixty, 60, false, now);
    EXPECT_EQ(sixty.mode, PaceMode::Vsync);
}

} // namespace

namespace {

// A frame whose picture did not change: the game's work, then the wait for its slot.
void SkipFrame(Pacing& pacing, std::uint64_t& now)
{
    now += FrameCost;
    now = std::max(now, Pacing_Skipped(pacing, now));
}

} // namespace

// A still picture presented once every 16 frames (a block falling a row, nothing else
// moving): the frames still come 60 a second, each present lands on the retrace it would
// have had with every frame presented, and the pacing does not change its way.
TEST(Pacing, FramesNotPresentedKeepTheirSlotsAndThePresentsTheirRetraces)
{
    const struct {
        const char* what;
        double hertz;
        int reported;
        bool fullscreen;
        PaceMode mode;
        int retracesAFrame; // 0: not on whole retraces
    } cases[] = {
        {"window, 60 Hz", 60.0, 60, false, PaceMode::Vsync, 1},
        {"window, 59.94 Hz", 59.94, 59, false, PaceMode::Vsync, 1},
        {"window, Xvfb's 62.5 Hz", 62.5, 0, false, PaceMode::Timer, 0},
        {"fullscreen, 120 Hz", 120.0, 120, true, PaceMode::VsyncEvery, 2},
        {"fullscreen, 144 Hz", 144.0, 144, true, PaceMode::VsyncWhenDue, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pacing pacing;
        Pacing_Start(pacing, Frequency, true, c.reported, c.fullscreen);
        const Display display{c.hertz};
        std::uint64_t now = 12345;
        Presents run;
        // Every frame presented while the probe times the display.
        Play(pacing, display, 300, now, run);
        ASSERT_EQ(pacing.mode, c.mode) << Pacing_ModeName(pacing.mode);
        ASSERT_FALSE(Pacing_PresentsEveryFrame(pacing));
        const std::uint64_t from = now;
        Presents still;
        for (int frame = 0; frame < 1600; ++frame) {
            if (frame % 16 == 0) {
                PlayFrame(pacing, display, now, still);
            } else {
                SkipFrame(pacing, now);
            }
        }
        EXPECT_EQ(pacing.mode, c.mode) << Pacing_ModeName(pacing.mode);
        const double rate = 1600.0 * Frequency / static_cast<double>(now - from);
        EXPECT_NEAR(rate, c.hertz == 59.94 ? 59.94 : 60.0, 0.1);
        if (c.retracesAFrame > 0) {
            const double retrace = Frequency / c.hertz;
            for (size_t i = 1; i < still.presents.size(); ++i) {
                const double retraces = (still.presents[i] - still.presents[i - 1]) / retrace;
                ASSERT_NEAR(retraces, 16.0 * c.retracesAFrame, 0.01) << "present " << i;
            }
        }
    }
}
