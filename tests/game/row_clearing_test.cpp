// Full rows are emptied, scored and closed up in the frame of the lock. Every case locks a
// resting block with Down in the first frame.
#include "tests/game/play_scenario.h"

#include <gtest/gtest.h>

namespace {

constexpr int Square = 0, Bar = 1, T = 6;
constexpr PlacedBlock UprightBarAtLeftWall = {Bar, 1, 17, -1, T}; // cells in column 1, rows 17 to 20
constexpr const char* Empty = "............";

const Scenario Cases[] = {
    {"FourRowsByOneBar",
        {"...3........", "..22........", "..111111111.", "..111111111.", "..111111111.", "..111111111."}, 0,
        UprightBarAtLeftWall, 0, "D",
        {{1, Points, 1000}, {1, Paused, 1}, {1, FieldRow, 20, "..22........"},
            {1, FieldRow, 19, "...3........"}, {1, FieldRow, 18, Empty}, {1, FieldRow, 17, Empty},
            {1, FieldRow, 15, Empty}}},
    {"ThreeRows",
        {"..5.........", "..111111111.", "..111111111.", "..111111111."}, 0, UprightBarAtLeftWall, 100,
        "D", {{1, Points, 700}, {1, FieldRow, 20, ".25........."}, {1, FieldRow, 19, Empty}}},
    // The partial row between the two full ones moves down one row, everything above the
    // upper full row two.
    {"TwoRowsWithPartialRowBetween",
        {"...5........", "..4.........", "..111111111.", "..333.33333.", "..111111111."}, 0,
        UprightBarAtLeftWall, 0, "D",
        {{1, Points, 200}, {1, FieldRow, 20, ".2333.33333."}, {1, FieldRow, 19, ".24........."},
            {1, FieldRow, 18, "...5........"}, {1, FieldRow, 17, Empty}, {1, FieldRow, 16, Empty}}},
    {"FullRowOnTopOfTheStack", {".....111111.", ".111111111.."}, 0, {Bar, 0, 18, 1, T}, 0, "D",
        {{1, Points, 100}, {1, FieldRow, 20, ".111111111.."}, {1, FieldRow, 19, Empty},
            {1, FieldRow, 18, Empty}}},
    {"NoRowFilledScoresNothing", {}, 0, {Square, 0, 18, 4, T}, 300, "D",
        {{1, Paused, 1}, {1, Points, 300}, {1, FieldRow, 19, ".....11....."},
            {1, FieldRow, 20, ".....11....."}}},
    // The scan from the bottom stops at row 19, so the row the square fills is never looked at.
    {"ScanStopsAtFirstEmptyRow", {".1111..1111.", ".....1......", Empty, Empty, ".1.........."}, 0,
        {Square, 0, 14, 4, T}, 0, "D",
        {{1, Paused, 1}, {1, Points, 0}, {1, FieldRow, 16, ".1111111111."},
            {1, FieldRow, 15, ".....11....."}, {1, FieldRow, 20, ".1.........."}}},
};

class RowClearing : public ::testing::TestWithParam<Scenario> {};

TEST_P(RowClearing, EmptiesScoresAndClosesUpInTheLockFrame)
{
    RunScenario(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, RowClearing, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
