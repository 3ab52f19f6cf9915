// Scenes, start-up and the frame loop on the scripted kit.
#include "main/scenes.h"
#include "main/frame_loop.h"
#include "main/scene_state.h"
#include "model/blocks_game.h"
#include "platform/kit.h"
#include "harness/game_fixture.h"
#include "platform/scripted/scripted_kit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The tests compare this text whole, byte for byte, so the leading spaces and the line breaks
// count.
const char* const TitleText = "      Kelmo_v2.2\n*PUSH Z KEY TO START!*\n*PUSH ESC KEY TO EXIT*";
// The doubled backslash puts one backslash into the text; a single one before the t would become a
// tab.
const char* const TileLine = "Error!! BitmapReadError!! NotFound=>Bitmap\\tetblock.bmp\nPlease push Esc key!!";
const char* const FrameLine = "Error!! BitmapReadError!! NotFound=>Bitmap\\FieldFrame.png\nPlease push Esc key!!";

// The game record is a member, so each test gets a new zeroed one. Scene, FinalScore and DebugMode
// live outside it and would carry over from the test before, which is why SetUp() resets them.
// Tests that loop over cases must repeat that reset themselves.
class Scenes : public ::testing::Test {
protected:
    void SetUp() override { ZeroProcessState(); }
    void Start() { Game_StartUp(game); }
    // The pad is set before the frame body runs. The draws read afterwards belong to this frame
    // alone: the result test finds two after each of its three frames, not a growing list.
    void Frame(int pad)
    {
        ScriptedKit_SetPad(pad);
        ScriptedKit_BeginFrame();
        Game_FrameBody(game);
    }
    int CountText(const char* text) const
    {
        int n = 0;
        for (int i = 0; i < ScriptedKit_DrawCount(); ++i)
            if (ScriptedKit_Draw(i).kind == ScriptedKit_DrawText && std::strcmp(ScriptedKit_Draw(i).text, text) == 0)
                ++n;
        return n;
    }
    BlocksGame game{};
};

TEST_F(Scenes, TitleDrawsItsTextInTitleColour)
{
    Start();
    Frame(0);
    // An ASSERT, since the lines below index draw 0 and need it to exist.
    ASSERT_EQ(ScriptedKit_DrawCount(), 1);
    const ScriptedDraw& d = ScriptedKit_Draw(0);
    EXPECT_STREQ(d.text, TitleText);
    EXPECT_EQ(d.x, 223);
    EXPECT_EQ(d.y, 200);
    EXPECT_EQ(d.color, Kit_Color(255, 200, 0));
}

TEST_F(Scenes, ZStartsTheGameOnlyWhenHeldAlone)
{
    // Any other listed key or button held with Z keeps the title; then Z alone starts.
    const int others[] = {Pad_Down, Pad_Left, Pad_Right, Pad_Up, Pad_X, Pad_C, Pad_A, Pad_S,
        Pad_D, Pad_Q, Pad_W, Pad_Esc, Pad_Space};
    for (int other : others) {
        // The pass before ended in the game scene, so each key needs a fresh title.
        ZeroProcessState();
        Start();
        Frame(Pad_Z | other);
        EXPECT_EQ(Scene, Scene_Title) << std::hex << other;
        // Letting go of the keys separates the refused pair from the next press.
        Frame(0);
        Frame(other);
        EXPECT_EQ(Scene, Scene_Title) << std::hex << other;
        Frame(Pad_Z);
        EXPECT_EQ(Scene, Scene_Game) << std::hex << other;
    }
}

TEST_F(Scenes, TitleResetsTheRecordEveryFrame)
{
    Start();
    Frame(0);
    // These values stand in for leftovers of a game. The title has already run one frame, so a
    // reset made only at start-up would leave them in place.
    game.Score = 900;
    game.BlocksPosition_Y = 12;
    Frame(0);
    EXPECT_EQ(game.Score, 0);
    EXPECT_EQ(game.BlocksPosition_Y, 0);
    EXPECT_TRUE(game.Flag_FirstBlock);
}

TEST_F(Scenes, FailureLinesShowEveryFrameAndKeepTheTitle)
{
    struct Case {
        const char* missing[2];
        bool tileLine, frameLine;
    } cases[] = {
        {{"tetblock.bmp", "FieldFrame.png"}, true, true},
        {{"FieldFrame.png", nullptr}, false, true},
        {{"tetblock.bmp", nullptr}, true, false},
        {{"gameover.png", "Result.bmp"}, false, false},
    };
    for (const Case& c : cases) {
        ZeroProcessState();
        // The failures are registered after the reset and before Start(), so start-up already
        // meets them. A null entry means that the case has fewer than two missing images.
        for (const char* name : c.missing)
            if (name)
                ScriptedKit_FailLoad(name);
        Start();
        const bool blocked = c.tileLine || c.frameLine;
        for (int frame = 0; frame < 3; ++frame) {
            Frame(Pad_Z);
            // Counts the draws met so far. With both images missing the lines are draws 0 and 1
            // and the title is draw 2; with only the frame missing its line is draw 0, yet still
            // at y 64.
            int next = 0;
            if (c.tileLine) {
                const ScriptedDraw& d = ScriptedKit_Draw(next++);
                EXPECT_STREQ(d.text, TileLine);
                EXPECT_EQ(d.x, 0);
                EXPECT_EQ(d.y, 32);
                EXPECT_EQ(d.color, Kit_Color(255, 255, 255));
            }
            if (c.frameLine) {
                const ScriptedDraw& d = ScriptedKit_Draw(next++);
                EXPECT_STREQ(d.text, FrameLine);
                EXPECT_EQ(d.x, 0);
                EXPECT_EQ(d.y, 64);
            }
            // With nothing blocking, Z has already started the game in this first frame, so the
            // title checks below no longer apply.
            if (!blocked)
                break;
            EXPECT_STREQ(ScriptedKit_Draw(next).text, TitleText);
            EXPECT_EQ(Scene, Scene_Title);
            EXPECT_TRUE(Flag_AssetError);
        }
        // Missing game-over or result images do not hold the title: that case must reach the game.
        EXPECT_EQ(Scene, blocked ? Scene_Title : Scene_Game) << c.missing[0];
    }
}

TEST_F(Scenes, ResultShowsTheImageAndFinalScoreAndStays)
{
    Start();
    Scene = Scene_Result;
    FinalScore = 1300;
    // The cast keeps the list's elements all int, which a braced list in a range-for needs.
    for (int pad : {0, int(Pad_Z), Pad_Z | Pad_X}) {
        Frame(pad);
        ASSERT_EQ(ScriptedKit_DrawCount(), 2);
        EXPECT_STREQ(ScriptedKit_Draw(0).image, "Result.bmp");
        EXPECT_EQ(ScriptedKit_Draw(0).x, 0);
        EXPECT_EQ(ScriptedKit_Draw(0).y, 0);
        EXPECT_STREQ(ScriptedKit_Draw(1).text, "1300");
        EXPECT_EQ(ScriptedKit_Draw(1).x, 250);
        EXPECT_EQ(ScriptedKit_Draw(1).y, 268);
        EXPECT_EQ(Scene, Scene_Result);
    }
}

TEST_F(Scenes, MissingResultImageLeavesOnlyTheScore)
{
    ScriptedKit_FailLoad("Result.bmp");
    Start();
    Scene = Scene_Result;
    Frame(0);
    ASSERT_EQ(ScriptedKit_DrawCount(), 1);
    // The reset left FinalScore at 0, and it is still drawn as text.
    EXPECT_STREQ(ScriptedKit_Draw(0).text, "0");
}

TEST_F(Scenes, DebugTextsOnlyWithTheDebugSwitch)
{
    const char* const debugTexts[] = {"This is Title Screen\nPush Esc Exit", "This is Game Screen\nPush Esc Exit",
        "DebugMode"};
    for (bool debug : {false, true}) {
        ZeroProcessState();
        DebugMode = debug;
        Start();
        int seen = 0;
        // Z in the second frame switches the scene only after the title has drawn, so this gives
        // two title frames and then two game frames.
        for (int pad : {0, int(Pad_Z), 0, 0}) {
            Frame(pad);
            for (const char* text : debugTexts)
                seen += CountText(text);
            // The position text goes on with changing values, so only its first 17 characters, up
            // to and including the equals sign, are compared.
            for (int i = 0; i < ScriptedKit_DrawCount(); ++i)
                if (ScriptedKit_Draw(i).kind == ScriptedKit_DrawText
                    && std::strncmp(ScriptedKit_Draw(i).text, "BlocksPosition_X=", 17) == 0)
                    ++seen;
        }
        // Title frames draw two debug texts, game frames three.
        EXPECT_EQ(seen, debug ? 2 + 2 + 3 + 3 : 0);
    }
}

// The frame loop, driven as a kit's program entry drives it: the start, passes until one
// says the game is over, the end. The exit code: -1 when the kit cannot start, otherwise 0.
int RunTheLoop()
{
    // A failed start returns at once, without Kelmo_End().
    if (Kelmo_Start() == -1)
        return -1;
    while (Kelmo_Pass()) {
    }
    Kelmo_End();
    return 0;
}
// Kept outside the hook because the kit is handed a plain function, which has no state of its own.
int pumpsUntilEsc;
int PressEscAtPump(int pumps)
{
    // Sets Esc at each pump, so it is down at the chosen pump and up at the others.
    ScriptedKit_SetEsc(pumps == pumpsUntilEsc);
    return 0;
}
int CloseAtPump(int pumps)
{
    // Minus one reports the window as closed: four pumps pass and the fifth ends the loop, with
    // Esc never touched.
    return pumps == 5 ? -1 : 0;
}

TEST_F(Scenes, LoopEndsWithZeroOnEscOrCloseAndMinusOneWhenTheKitFails)
{
    pumpsUntilEsc = 3;
    ScriptedKit_OnPump(PressEscAtPump);
    EXPECT_EQ(RunTheLoop(), 0);
    EXPECT_EQ(ScriptedKit_EndCalls(), 1);

    // Each run starts from a reset, and its hook or failure is set after that.
    ZeroProcessState();
    ScriptedKit_OnPump(CloseAtPump);
    EXPECT_EQ(RunTheLoop(), 0);

    ZeroProcessState();
    ScriptedKit_FailStart();
    EXPECT_EQ(RunTheLoop(), -1);
}

TEST(TextFormat, FormattedTextIsCutAt2047Bytes)
{
    ZeroProcessState();
    static char longText[5000];
    // Fills 4999 bytes; the last one stays zero, as static storage starts out, and ends the
    // string.
    std::memset(longText, 'a', sizeof longText - 1);
    Kit_DrawFormat(0, 0, 0, "%s", longText);
    ASSERT_EQ(ScriptedKit_DrawCount(), 1);
    EXPECT_EQ(std::strlen(ScriptedKit_Draw(0).text), 2047u);
    Kit_DrawFormat(0, 0, 0, "SCORE %d", 42);
    // No new frame was begun, so the second text follows the first as draw 1. It also shows that a
    // short text comes through whole after a cut one.
    EXPECT_STREQ(ScriptedKit_Draw(1).text, "SCORE 42");
}

} // namespace
