// Which sound each frame plays. Every case runs from the title frame (frame 0, Z alone) and
// lists the frames that play something; every other frame up to the last must stay silent.
#include "tests/game/play_scenario.h"

#include "main/scenes.h"
#include "model/blocks_game.h"
#include "platform/kit.h"
#include "platform/scripted/scripted_kit.h"
#include "harness/game_fixture.h"
#include "tests/support/play_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int Square = 0, Bar = 1, T = 6;
constexpr PlacedBlock UprightBarAtLeftWall = {Bar, 1, 17, -1, T}; // cells in column 1, rows 17 to 20
constexpr const char* Pillar = ".....1......";
#define PILLAR_X6 Pillar, Pillar, Pillar, Pillar, Pillar, Pillar

struct SoundTimeline {
    const char* name;
    const char* field[Scenario_FieldRows]; // as in play_scenario.h
    int bottom;
    PlacedBlock block;
    const char* pads; // frames 1 on; frames past the script hold nothing
    int frames;       // the last frame run
    const char* heard; // "FRAME sound sound; FRAME sound"
};

const SoundTimeline Cases[] = {
    // Side moves: the press, then the repeat from the eleventh frame held; nothing once the
    // wall stops the block.
    {"MoveAtPressThenAtRepeatNotAgainstTheWall", {}, 0, {Square, 0, 5, 4, T}, "- L*20", 21,
        "0 start; 2 move; 12 move; 13 move; 14 move"},
    // Gravity and soft drop change only the row.
    {"FallingIsSilent", {}, 0, {Square, 0, 0, 4, T}, "D*3 -*30", 33, "0 start"},
    {"TurnsOncePerPress", {}, 0, {T, 0, 5, 4, Square}, "Z*5 - X - ZX", 10, "0 start; 1 turn; 7 turn; 9 turn"},
    {"MoveAndTurnInOneFrame", {}, 0, {T, 0, 5, 4, Square}, "- LZ", 2, "0 start; 2 move turn"},
    {"TurnIntoTheRightWallIsRefused", {}, 0, {Bar, 1, 5, 8, T}, "Z - X", 4, "0 start; 1 refused; 3 refused"},
    {"RefusedAtTheLeftWallThenTurnsOnceMovedOut", {}, 0, {Bar, 1, 5, -1, T}, "Z - R - R - Z", 8,
        "0 start; 1 refused; 3 move; 5 move; 7 turn"},

    // Locks: by Down on a resting block, or after the landing delay; the pause is silent.
    {"LockByDown", {}, 0, {Square, 0, 18, 4, T}, "D", 20, "0 start; 1 lock"},
    {"LockAfterTheLandingDelay", {}, 0, {Square, 0, 18, 4, T}, "-", 40, "0 start; 31 lock"},

    // Rows: the lock and its chime in the same frame, one chime a row count.
    {"OneRow", {".....111111.", ".111111111.."}, 0, {Bar, 0, 18, 1, T}, "D", 3, "0 start; 1 lock rows1"},
    {"TwoRows", {"...5........", "..4.........", "..111111111.", "..333.33333.", "..111111111."}, 0,
        UprightBarAtLeftWall, "D", 3, "0 start; 1 lock rows2"},
    {"ThreeRows", {"..5.........", "..111111111.", "..111111111.", "..111111111."}, 0, UprightBarAtLeftWall,
        "D", 3, "0 start; 1 lock rows3"},
    {"FourRows", {"...3........", "..22........", "..111111111.", "..111111111.", "..111111111.", "..111111111."},
        0, UprightBarAtLeftWall, "D", 3, "0 start; 1 lock rows4"},

    // The frame that ends the pause puts the next block at the entry: not a move or a turn.
    {"PauseEndResetsSilently", {}, 0, {Bar, 1, 17, 7, T}, "D", 40, "0 start; 1 lock"},
    // Input in that frame moves or turns the new block from the entry: heard, even where
    // the column or the rotation ends up as it was before the reset.
    {"PauseEndWithAFreshTurn", {}, 0, {Bar, 1, 17, 7, T}, "D -*30 Z", 33, "0 start; 1 lock; 32 turn"},
    {"PauseEndWithAFreshMoveBackToTheOldColumn", {}, 0, {Square, 0, 18, 3, T}, "D -*30 L", 33,
        "0 start; 1 lock; 32 move"},
    // Left held from before the lock: the repeat moves the new block from its first frame.
    {"PauseEndWithAHeldSideKey", {}, 0, {Square, 0, 18, 4, T}, "- L*70", 70,
        "0 start; 2 move; 12 move; 13 move; 14 move; 31 lock; 62 move; 63 move; 64 move"},
    // Down held in that frame locks a next block that enters resting on the stack: the
    // pause ends and starts again within the frame.
    {"PauseEndWithALockAtOnce", {PILLAR_X6, PILLAR_X6, PILLAR_X6}, 0, {Square, 0, 18, 7, T}, "D -*30 D", 40,
        "0 start; 1 lock; 32 lock; 33 gameover"},
    // Z held from before the lock does not turn the next block.
    {"TurnKeyHeldThroughThePauseIsSilent", {}, 0, {Square, 0, 18, 4, T}, "- Z*70", 70,
        "0 start; 2 turn; 31 lock"},

    // Game over during the pause: the pause runs out, but nothing is reset or moved.
    {"GameOverAfterALockOverTheEntry", {".....1......"}, 3, {Square, 0, 0, 3, T}, "D", 40,
        "0 start; 1 lock; 2 gameover"},
    // Z with another key does not leave the game; the result scene is silent whatever is
    // pressed.
    {"ResultAfterGameOver", {".....1......"}, 3, {Square, 0, 0, 4, T}, "D -*5 ZL - - Z Z L R X Z D", 16,
        "0 start; 1 lock; 2 gameover; 10 result"},
    // The lock that empties the entry rows plays on; its next block comes silently.
    {"LockAtTheEntryThatEmptiesItsRows", {".1111..1111.", ".1111..1111.", PILLAR_X6, PILLAR_X6, PILLAR_X6}, 0,
        {Square, 0, 0, 4, T}, "D", 40, "0 start; 1 lock rows2"},
};

std::ostream& operator<<(std::ostream& out, const SoundTimeline& timeline)
{
    return out << timeline.name;
}

const char* const SoundNames[Sound_Count] = {"start", "move", "turn", "refused", "lock", "rows1", "rows2",
    "rows3", "rows4", "gameover", "result"};

// What the scripted kit heard in the frame just run, added to the timeline as "FRAME a b".
void AddHeard(std::string& timeline, int frame)
{
    if (ScriptedKit_SoundCount() == 0)
        return;
    if (!timeline.empty())
        timeline += "; ";
    timeline += std::to_string(frame);
    for (int i = 0; i < ScriptedKit_SoundCount(); ++i) {
        const int sound = ScriptedKit_Sound(i);
        timeline += ' ';
        timeline += sound >= 0 && sound < Sound_Count ? SoundNames[sound] : "?";
    }
}

class SoundCues : public ::testing::TestWithParam<SoundTimeline> {};

TEST_P(SoundCues, PlaysEachSoundInItsFrameAndNothingBetween)
{
    const SoundTimeline& c = GetParam();
    static BlocksGame game;
    Play_StartGame(game, 1);
    std::string heard;
    AddHeard(heard, 0);

    int fieldRows = 0;
    while (fieldRows < Scenario_FieldRows && c.field[fieldRows])
        ++fieldRows;
    if (fieldRows)
        Field_FromText(c.field, fieldRows, c.bottom ? c.bottom : 20);
    if (c.block.type >= 0)
        Play_PlaceBlock(game, c.block.type, c.block.rotation, c.block.row, c.block.column, c.block.next1);

    int pads[128];
    const int scripted = Pads_FromScript(c.pads, pads, 128);
    ASSERT_GE(scripted, 0) << "bad pad script: " << c.pads;
    for (int frame = 1; frame <= c.frames; ++frame) {
        Play_Frame(game, frame <= scripted ? pads[frame - 1] : 0);
        AddHeard(heard, frame);
    }
    EXPECT_EQ(heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundCues, ::testing::ValuesIn(Cases),
    [](const ::testing::TestParamInfo<SoundTimeline>& info) { return std::string(info.param.name); });

// The title is silent until Z alone starts the game; Z still held in the first game frame
// turns the first block.
TEST(SoundCuesTitle, StartOnlyWhenZAloneLeavesTheTitle)
{
    ZeroProcessState();
    Kit_SeedRandom(1);
    static BlocksGame game;
    game = BlocksGame{};
    Game_StartUp(game);
    const int pads[] = {0, Pad_Left, Pad_Z | Pad_Left, Pad_Z, Pad_Z, Pad_Z, 0};
    std::string heard;
    for (int frame = 0; frame < 7; ++frame) {
        Play_Frame(game, pads[frame]);
        AddHeard(heard, frame);
    }
    EXPECT_EQ(heard, "3 start; 4 turn");
}

} // namespace
