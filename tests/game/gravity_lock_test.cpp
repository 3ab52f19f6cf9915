// Gravity, landing, lock and the pause after it, frame by frame.
#include "tests/game/play_scenario.h"

#include <gtest/gtest.h>

namespace {

constexpr int Square = 0, T = 6;

// A ledge one cell wide under the square's right column; row 20 stops the square one row
// lower once it slides left off the ledge.
#define LEDGE_ON_STACK "......1.....", ".11111......"
#define LEDGE_IN_AIR "......1.....", "............"

const Scenario Cases[] = {
    {"FirstBlockFallsOneRowEvery16Frames", {}, 0, DealtBlock, 0, "-",
        {{1, Row, 0}, {15, Row, 0}, {15, Drop, 15}, {16, Row, 1}, {16, Drop, 0}, {31, Row, 1},
            {32, Row, 2}, {48, Row, 3}}},

    // Resting from its first frame: locks in the 31st; the pause runs 30 frames; the next
    // block enters carrying the pending step and is at row 1 in its first frame.
    {"LandingDelayLockThenNextBlockStepsInItsFirstFrame", {}, 0, {Square, 0, 18, 4, T}, 0, "-",
        {{1, Landing, 1}, {30, Landing, 30}, {30, Paused, 0}, {31, Paused, 1},
            {31, FieldRow, 19, ".....11....."}, {31, FieldRow, 20, ".....11....."}, {61, Paused, 1},
            {61, Now, Square}, {61, Row, 18}, {62, Paused, 0}, {62, Now, T}, {62, Col, 4},
            {62, Row, 1}, {77, Row, 1}, {78, Row, 2}}},

    // Down steps it onto its resting row and locks it in the same frame: the next block
    // takes its first gravity step in its 16th frame.
    {"DownStepThenDownLockNextBlockWaitsSixteenFrames", {}, 0, {Square, 0, 17, 4, T}, 0, "D",
        {{1, Row, 18}, {1, Paused, 1}, {1, FieldRow, 20, ".....11....."}, {31, Paused, 1},
            {32, Paused, 0}, {32, Now, T}, {32, Row, 0}, {46, Row, 0}, {47, Row, 1}}},

    // Down on a block that already rests leaves the step pending for the next one.
    {"DownLockOfRestingBlockNextBlockStepsAtOnce", {}, 0, {Square, 0, 18, 4, T}, 0, "D",
        {{1, Paused, 1}, {31, Paused, 1}, {32, Now, T}, {32, Row, 1}}},

    {"FallingBlockLocks30FramesAfterItFirstRests", {}, 0, {Square, 0, 17, 4, T}, 0, "-",
        {{15, Row, 17}, {16, Row, 18}, {16, Landing, 1}, {45, Landing, 30}, {45, Paused, 0},
            {46, Paused, 1}, {46, FieldRow, 19, ".....11....."}}},

    // Sliding off a ledge: the block falls one row in the same frame. Resting again there,
    // its landing count runs on ...
    {"SlideOffLedgeOntoStackKeepsLandingCount", {LEDGE_ON_STACK}, 0, {Square, 0, 16, 4, T}, 0,
        "-*4 L",
        {{4, Landing, 4}, {5, Col, 3}, {5, Row, 17}, {5, Landing, 5}, {30, Paused, 0},
            {31, Paused, 1}, {31, FieldRow, 18, "....11......"}, {31, FieldRow, 19, "....111....."}}},
    // ... and a count already at 30 locks it at once, where it landed.
    {"SlideOffLedgeWithFullCountLocksAtOnce", {LEDGE_ON_STACK}, 0, {Square, 0, 16, 4, T}, 0,
        "-*30 L",
        {{30, Landing, 30}, {30, Paused, 0}, {31, Paused, 1}, {31, Col, 3}, {31, Row, 17},
            {31, FieldRow, 17, "............"}, {31, FieldRow, 18, "....11......"},
            {31, FieldRow, 19, "....111....."}}},
    // Free to fall further: the count starts again and gravity takes over.
    {"SlideOffLedgeIntoAirRestartsLandingCount", {LEDGE_IN_AIR}, 0, {Square, 0, 16, 4, T}, 0,
        "-*30 L",
        {{31, Paused, 0}, {31, Col, 3}, {31, Row, 17}, {31, Landing, 0}, {46, Row, 17},
            {47, Row, 18}, {47, Landing, 1}}},

    // During the pause no key reaches the rules and the locked block shows only in Field.
    {"PauseIgnoresEveryKey", {}, 0, {Square, 0, 18, 4, T}, 0, "-*31 DLZX*30",
        {{31, Paused, 1}, {32, Input, 0}, {61, Input, 0}, {61, Col, 4}, {61, Row, 18}, {61, Rot, 0},
            {61, Side, 0}, {61, Paused, 1}, {61, FieldRow, 19, ".....11....."},
            {61, FieldRow, 18, "............"}, {62, Now, T}, {62, Row, 1}, {62, Col, 4},
            {62, Rot, 0}}},
};

class GravityAndLock : public ::testing::TestWithParam<Scenario> {};

TEST_P(GravityAndLock, FollowsTheFrameTimeline)
{
    RunScenario(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, GravityAndLock, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
