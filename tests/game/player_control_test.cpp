// The player's keys: side moves with first press and auto-repeat, soft drop, rotations; and
// the fit tests they run into.
#include "tests/game/play_scenario.h"

#include <gtest/gtest.h>

namespace {

constexpr int Square = 0, Bar = 1, T = 6;

const Scenario Cases[] = {
    // Side moves. A frame with no side key first, so the first press moves at once.
    {"SideKeyMovesAtPressThenEveryFrameFromItsEleventh", {}, 0, {Square, 0, 5, 4, T}, 0, "- L*20",
        {{1, Col, 4}, {2, Col, 3}, {2, Side, 1}, {11, Col, 3}, {11, Side, 10}, {12, Col, 2},
            {13, Col, 1}, {14, Col, 0}, {15, Col, 0}, {20, Col, 0}}},
    {"SideKeyHeldFromGameStartFirstMovesInEleventhFrame", {}, 0, {Square, 0, 5, 4, T}, 0, "L*20",
        {{1, Col, 4}, {10, Col, 4}, {10, Side, 10}, {11, Col, 3}, {12, Col, 2}}},
    {"LeftAndRightTogetherMoveLeft", {}, 0, {Square, 0, 5, 4, T}, 0, "- LR*12",
        {{2, Col, 3}, {11, Col, 3}, {12, Col, 2}, {13, Col, 1}}},
    {"SwitchingSidesAfterTheRepeatMovesTheOtherWayEveryFrame", {}, 0, {Square, 0, 5, 4, T}, 0,
        "- L*11 R*3", {{2, Col, 3}, {12, Col, 2}, {13, Col, 3}, {14, Col, 4}, {15, Col, 5}}},
    {"SwitchingSidesEarlyGivesNoFreshMove", {}, 0, {Square, 0, 5, 4, T}, 0, "- L*3 R*12",
        {{2, Col, 3}, {4, Side, 3}, {5, Col, 3}, {11, Col, 3}, {11, Side, 10}, {12, Col, 4},
            {13, Col, 5}}},
    // The square locks on the floor in frame 31 with Left still held; the next block moves
    // from its first frame on.
    {"SideCountKeptThroughLockAndPause", {}, 0, {Square, 0, 18, 4, T}, 0, "- L*70",
        {{2, Col, 3}, {14, Col, 0}, {30, Col, 0}, {31, Paused, 1}, {31, FieldRow, 20, ".11........."},
            {61, Side, 10}, {62, Now, T}, {62, Col, 3}, {62, Row, 1}, {63, Col, 2}, {64, Col, 1},
            {65, Col, 1}}},

    // Fit tests at the sides.
    {"VerticalBarMovesLeftToColumnMinusOne", {}, 0, {Bar, 1, 5, 4, T}, 0, "- L*16",
        {{2, Col, 3}, {14, Col, 0}, {15, Col, -1}, {17, Col, -1}}},
    {"LandedCellBesideOneCellBlocksLeft", {"....3......."}, 7, {T, 0, 5, 4, Square}, 0, "- L",
        {{2, Col, 4}}},
    {"LandedCellBesideOneCellBlocksRight", {"......3....."}, 7, {T, 0, 5, 4, Square}, 0, "- R",
        {{2, Col, 4}}},
    {"LandedCellNotBesideTheShapeLetsItMove", {"...3........"}, 7, {T, 0, 5, 4, Square}, 0, "- L",
        {{2, Col, 3}}},

    // Soft drop.
    {"DownStepsEveryFrameAndRestartsGravity", {}, 0, {Square, 0, 0, 4, T}, 0, "D*3",
        {{1, Row, 1}, {2, Row, 2}, {3, Row, 3}, {17, Row, 3}, {18, Row, 4}, {33, Row, 4},
            {34, Row, 5}}},
    {"SingleDownStepNextGravityStep15FramesLater", {}, 0, {Square, 0, 0, 4, T}, 0, "D",
        {{1, Row, 1}, {15, Row, 1}, {16, Row, 2}, {31, Row, 2}, {32, Row, 3}}},

    // Rotation.
    {"OneRotationPerPressZWins", {}, 0, {T, 0, 5, 4, Square}, 0, "Z*5 - Z X - X - ZX",
        {{1, Rot, 1}, {1, Shape, 0, "0700/0770/0700/0000"}, {1, InScene, 1}, {5, Rot, 1},
            {7, Rot, 2}, {7, Shape, 0, "0000/0700/7770/0000"}, {8, Rot, 2}, {10, Rot, 1},
            {12, Rot, 2}}},
    {"ZHeldFromTitleTurnsFirstBlockOnce", {}, 0, DealtBlock, 0, "Z*5",
        {{1, Rot, 1}, {5, Rot, 1}, {5, InScene, 1}}},
    {"RotationIntoLeftWallRefusedIndexKept", {}, 0, {Bar, 1, 5, -1, T}, 0, "Z - R - R - Z",
        {{1, Rot, 1}, {1, Shape, 0, "0020/0020/0020/0020"}, {3, Col, 0}, {5, Col, 1}, {7, Rot, 2},
            {7, Shape, 0, "0000/2222/0000/0000"}}},
    {"RotationIntoRightWallRefused", {}, 0, {Bar, 1, 5, 8, T}, 0, "Z - X",
        {{1, Rot, 1}, {3, Rot, 1}, {3, Shape, 0, "0020/0020/0020/0020"}}},
    // Both turns would cover the landed cell; once gravity has moved the box, the next press
    // turns it from the same index.
    {"RotationIntoLandedCellRefusedIndexKept", {".....3......"}, 5, {T, 0, 5, 4, Square}, 0,
        "Z - X -*13 Z",
        {{1, Rot, 0}, {1, Shape, 0, "0000/7770/0700/0000"}, {3, Rot, 0}, {16, Row, 6}, {17, Rot, 1},
            {17, Shape, 0, "0700/0770/0700/0000"}}},
    {"RotationKeyHeldThroughPauseDoesNotTurnNextBlock", {}, 0, {Square, 0, 18, 4, T}, 0,
        "- Z*70 - Z",
        {{2, Rot, 1}, {31, Paused, 1}, {62, Now, T}, {62, Rot, 0}, {71, Rot, 0}, {73, Rot, 1}}},
};

class PlayerControl : public ::testing::TestWithParam<Scenario> {};

TEST_P(PlayerControl, FollowsTheFrameTimeline)
{
    RunScenario(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerControl, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
