// The browser's pass clock on made-up callback times (milliseconds).
#include <gtest/gtest.h>

#include "platform/web/pass_clock.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Callbacks {
    int passes = 0;
    int most = 0;          // most passes in one callback
    int doubles = 0;       // callbacks that ran two passes
    std::vector<int> each; // passes per callback
};

// Calls the clock at the given intervals after a first callback at time 1000.
Callbacks Drive(PassClock& clock, const std::vector<double>& intervals)
{
    Callbacks run;
    double now = clock.running ? clock.last : 1000;
    for (double interval : intervals) {
        now += interval;
        const int due = PassClock_Due(clock, now);
        run.passes += due;
        run.most = std::max(run.most, due);
        run.doubles += due == 2;
        run.each.push_back(due);
    }
    return run;
}

std::vector<double> Steady(double hertz, double seconds)
{
    return std::vector<double>(static_cast<size_t>(hertz * seconds), 1000.0 / hertz);
}

TEST(PassClock, SixtyPassesASecondWhateverTheDisplay)
{
    const struct {
        const char* what;
        double hertz;
        int most;
    } cases[] = {
        {"60 Hz", 60, 1}, {"75 Hz", 75, 1}, {"120 Hz", 120, 1}, {"144 Hz", 144, 1},
        {"165 Hz", 165, 1}, {"240 Hz", 240, 1}, {"30 Hz", 30, 2}, {"50 Hz", 50, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PassClock clock;
        const Callbacks run = Drive(clock, Steady(c.hertz, 20));
        EXPECT_NEAR(run.passes, 20 * 60, 1);
        EXPECT_EQ(run.most, c.most);
    }
}

TEST(PassClock, OnePassPerCallbackAtSixtyHertzDespiteJitter)
{
    PassClock clock;
    std::vector<double> intervals;
    for (int i = 0; i < 600; ++i) {
        // Callbacks early and late by up to 1.5 ms, as a loaded browser delivers them.
        intervals.push_back(1000.0 / 60 + (i % 2 == 0 ? -1.5 : 1.5));
    }
    const Callbacks run = Drive(clock, intervals);
    for (size_t i = 0; i < run.each.size(); ++i) {
        ASSERT_EQ(run.each[i], 1) << "callback " << i;
    }
}

TEST(PassClock, ASlightlySlowDisplayGetsARareDoublePass)
{
    // 59.94 Hz runs 0.06 frames a second behind: about one double pass every 17 s.
    PassClock clock;
    const Callbacks run = Drive(clock, Steady(59.94, 60));
    EXPECT_NEAR(run.passes, 3600, 1);
    EXPECT_GE(run.doubles, 3);
    EXPECT_LE(run.doubles, 4);
}

TEST(PassClock, UnevenHeadlessCallbacksKeepTheRate)
{
    // Headless Chromium's callbacks come 6 to 30 ms apart.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> interval(6, 30);
    std::vector<double> intervals;
    double total = 0;
    while (total < 10000) {
        intervals.push_back(interval(random));
        total += intervals.back();
    }
    PassClock clock;
    const Callbacks run = Drive(clock, intervals);
    EXPECT_NEAR(run.passes, total * 60 / 1000, 2);
    EXPECT_LE(run.most, 2);
}

TEST(PassClock, StallsAndStopsDropTheBacklog)
{
    const struct {
        const char* what;
        double gap;      // milliseconds between two steady 60 Hz runs
        bool stopped;    // the game stood still during the gap
        int passesAfter; // passes in the first callback after the gap
    } cases[] = {
        {"a 90 ms hitch is paid off, two at a time", 90, false, 2},
        {"a 150 ms stall is dropped", 150, false, 1},
        {"a hidden tab for a minute", 60000, false, 1},
        {"stopped for 50 ms", 50, true, 1},
        {"clock stepped back", -500, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PassClock clock;
        Drive(clock, Steady(60, 1));
        if (c.stopped) {
            PassClock_Stop(clock);
        }
        const double now = clock.last + c.gap;
        EXPECT_EQ(PassClock_Due(clock, now), c.passesAfter);
        // Then straight back to one pass per 60 Hz callback.
        double t = now;
        for (int i = 0; i < 30; ++i) {
            t += 1000.0 / 60;
            const int due = PassClock_Due(clock, t);
            if (i >= 3) {
                ASSERT_EQ(due, 1) << "callback " << i;
            }
        }
    }
}

TEST(PassClock, TooSlowCallbacksBuildNoBacklog)
{
    // At 10 callbacks a second two passes cannot keep up; when the browser recovers the
    // game must not run two passes per callback for seconds to catch up.
    PassClock clock;
    Drive(clock, Steady(12, 5));
    const Callbacks after = Drive(clock, Steady(60, 1));
    int doubles = 0;
    for (int i = 1; i < static_cast<int>(after.each.size()); ++i) {
        doubles += after.each[i] == 2;
    }
    EXPECT_EQ(doubles, 0);
}

} // namespace
