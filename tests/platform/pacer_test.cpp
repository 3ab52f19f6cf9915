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

void Play(Pacing& pacing, const Display& display, int frames, std::uint64_t& now, Presents& run)
{
    for (int frame = 0; frame < frames; ++frame) {
        now += FrameCost;
        const bool vsync = Pacing_WantsVsync(pacing);
        if (vsync && display.vsyncBlocks) {
            now = NextRetrace(display, now);
        }
        run.presents.push_back(now);
        run.vsync.push_back(vsync);
        now = std::max(now, Pacing_AfterPresent(pacing, now));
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
