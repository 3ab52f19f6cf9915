// Rule scenarios: a small Field written as rows of text, a block put in play, a pad script,
// and what must hold after given frames. Each test file keeps its cases as one table.
#pragma once

#include <ostream>

// What a check looks at, after the frame has run.
enum Watch {
    Row,       // BlocksPosition_Y
    Col,       // BlocksPosition_X
    Rot,       // BlocksRotation
    Shape,     // Blocks_Now as "0000/0110/0110/0000" (text)
    Paused,    // Flag_Pause, 0 or 1
    Landing,   // Count_Landing
    Drop,      // Count_Drop
    Side,      // Counter_PushOneMove
    Input,     // InputBits
    Points,    // Score
    Over,      // Flag_GameOver, 0 or 1
    Shown,     // Flag_GameOverShown, 0 or 1
    InScene,   // Scene
    Final,     // FinalScore
    Now,       // BlockType_Now
    Next1,     // BlockType_Next1
    FieldRow,  // Field row `value` as 12 characters (text)
};

struct Check {
    int frame; // 0 ends the list
    Watch what;
    int value;
    const char* text = nullptr;
};

struct PlacedBlock {
    int type; // -1: no placing, play the block the game deals
    int rotation;
    int row;
    int column;
    int next1;
};

constexpr int Scenario_FieldRows = 21;
constexpr int Scenario_Checks = 16;

struct Scenario {
    const char* name;
    const char* field[Scenario_FieldRows]; // rows of text, the last given one on row `bottom`
    int bottom;                           // 0 stands for row 20
    PlacedBlock block;
    int score;        // Score when play starts
    const char* pads; // pad script (tests/support/play_fixture.h); frames past it hold nothing
    Check checks[Scenario_Checks];
};

// The dealt first block, for cases that do not place one.
constexpr PlacedBlock DealtBlock = {-1, 0, 0, 0, 0};

// Starts a game with seed 1, sets the scenario up, runs it to its last checked frame and
// checks every frame's expectations.
void RunScenario(const Scenario& scenario);

inline std::ostream& operator<<(std::ostream& out, const Scenario& scenario)
{
    return out << scenario.name;
}
