// The scaling of the random source: random(n) gives 0 to n, evenly.
#include <gtest/gtest.h>

#include "platform/kit.h"

namespace {

// Checks Kit_Random from fixed seeds: the spread of its values, the repeat of a sequence after
// reseeding, and the result for a bound of 0.
TEST(Random, SixGivesZeroToSixEvenly)
{
    Kit_SeedRandom(12345);
    int counts[7] = {};
    constexpr int Draws = 70000;
    for (int i = 0; i < Draws; ++i) {
        const int value = Kit_Random(6);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 6);
        ++counts[value];
    }
    for (int value = 0; value <= 6; ++value) {
        // Seven values share 70000 draws, so each is expected 10000 times, give or take 10000 / 20
        // = 500.
        EXPECT_NEAR(counts[value], Draws / 7, Draws / 7 / 20) << value;
    }
}

TEST(Random, SameSeedSameSequence)
{
    int first[50];
    Kit_SeedRandom(7);
    for (int& value : first) {
        value = Kit_Random(6);
    }
    Kit_SeedRandom(7);
    for (int value : first) {
        EXPECT_EQ(Kit_Random(6), value);
    }
}

TEST(Random, ZeroAlwaysGivesZero)
{
    Kit_SeedRandom(99);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(Kit_Random(0), 0);
    }
}

} // namespace
