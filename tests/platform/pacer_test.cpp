// The pacing decisions, on made-up clock readings (a clock of 1 000 000 ticks a second).
#include <gtest/gtest.h>

#include "platform/sdl_present.h"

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
        const PacePlan plan = Pacer_Plan(c.deadline, c.now, Period);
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
        const PacePlan plan = Pacer_Plan(deadline, now, Period);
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
        EXPECT_EQ(Pacer_SixtyHertz(intervals.data(), 30, Frequency), c.trusted);
    }
}

TEST(PacerVsync, StallsAmongTheFramesDoNotDecide)
{
    std::vector<std::uint64_t> intervals = Intervals(60.0, 30);
    intervals[3] = Frequency;         // a second-long stall
    intervals[17] = 2 * Period;       // a missed vertical retrace
    intervals[25] = Period / 10;      // and a short one after it
    EXPECT_TRUE(Pacer_SixtyHertz(intervals.data(), 30, Frequency));

    std::vector<std::uint64_t> fast = Intervals(144.0, 30);
    fast[0] = Frequency;
    fast[1] = Period;
    EXPECT_FALSE(Pacer_SixtyHertz(fast.data(), 30, Frequency));
}

} // namespace
