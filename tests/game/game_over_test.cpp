// The spawn-overlap test ends the game; after it the rules stand still and Z alone leads to
// the result screen.
#include "tests/game/play_scenario.h"

#include <gtest/gtest.h>

namespace {

constexpr int Square = 0, T = 6;
constexpr const char* Pillar = ".....1......";
#define PILLAR_X6 Pillar, Pillar, Pillar, Pillar, Pillar, Pillar

const Scenario Cases[] = {
    // The square's cells at the entry position are rows 1-2, columns 5-6, wherever it is.
    {"OverlapAtEntryCellsEndsGameAwayFromEntry", {".....3......"}, 1, {Square, 0, 10, 0, T}, 0, "-",
        {{1, Over, 1}, {1, Shown, 1}, {1, Row, 10}, {1, Col, 0}, {5, Over, 1}, {5, Row, 10}}},
    {"CellUnderAnEmptyBoxCellDoesNotEndGame", {"....3......."}, 1, {Square, 0, 10, 0, T}, 0, "-",
        {{1, Over, 0}, {1, Shown, 0}, {20, Over, 0}}},

    // Locked one column left of the entry position, its cells cover one of the square's
    // entry cells: the game ends in the first pause frame; the pause runs out, but nothing is
    // dealt, reset or moved.
    {"LockOverEntryCellsEndsGameDuringPause", {".....1......"}, 3, {Square, 0, 0, 3, T}, 0, "D",
        {{1, Paused, 1}, {1, Over, 0}, {1, FieldRow, 1, "....11......"}, {2, Over, 1}, {2, Shown, 1},
            {31, Paused, 1}, {32, Paused, 0}, {32, Now, Square}, {32, Next1, T}, {40, Now, Square},
            {40, Row, 0}, {40, Col, 3}, {40, Paused, 0}, {40, InScene, 1}}},
    // The same lock fills rows 1 and 2: they are emptied before the next test looks.
    {"LockAtEntryThatEmptiesItsRowsPlaysOn",
        {".1111..1111.", ".1111..1111.", PILLAR_X6, PILLAR_X6, PILLAR_X6}, 0, {Square, 0, 0, 4, T}, 0,
        "D",
        {{1, Points, 200}, {1, FieldRow, 1, "............"}, {1, FieldRow, 2, "............"},
            {1, FieldRow, 3, Pillar}, {2, Over, 0}, {31, Over, 0}, {32, Over, 0}, {32, Now, T},
            {32, Paused, 0}}},

    // Locked at the entry position, as the stack tops out. After game over Z neither turns
    // nor moves anything; with another key it does not leave,
    // alone it does, keeping the score.
    {"ZAloneAfterGameOverShowsResultWithFinalScore", {".....1......"}, 3, {Square, 0, 0, 4, T}, 700,
        "D -*5 ZL - - Z Z",
        {{1, Over, 0}, {2, Over, 1}, {6, InScene, 1}, {7, InScene, 1}, {7, Rot, 0}, {7, Col, 4}, {9, InScene, 1},
            {10, InScene, 2}, {10, Final, 700}, {11, InScene, 2}, {11, Final, 700}}},
};

class GameOver : public ::testing::TestWithParam<Scenario> {};

TEST_P(GameOver, FollowsTheFrameTimeline)
{
    RunScenario(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, GameOver, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
