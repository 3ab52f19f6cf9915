// Which frames a kit presents: the game's frames run on the scripted kit, each frame's
// draws put in a draw list as the SDL kits record them, and the frame's end asked whether
// the picture on the screen stands. Then the list's own comparison, draw by draw.
#include "main/frame_loop.h"
#include "model/blocks_game.h"
#include "platform/kit.h"
#include "platform/kit_game.h"
#include "platform/scripted/scripted_kit.h"
#include "platform/sdl/draw_list.h"
#include "harness/game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

DrawFrames frames;

// What the scripted kit recorded since the last pump, into the list being recorded: the
// clears first (the game clears before it draws), then the draws in order.
void RecordFrame()
{
    DrawList& list = DrawFrames_Recording(frames);
    for (int i = 0; i < ScriptedKit_ClearCount(); ++i) {
        DrawList_Clear(list);
    }
    for (int i = 0; i < ScriptedKit_DrawCount(); ++i) {
        const ScriptedDraw& draw = ScriptedKit_Draw(i);
        if (draw.kind == ScriptedKit_DrawImage) {
            DrawList_Image(list, draw.x, draw.y, draw.handle);
        } else {
            DrawList_Text(list, draw.x, draw.y, draw.color, draw.text);
        }
    }
    EXPECT_FALSE(list.overflowed) << "a frame of the game does not fit the list";
    ScriptedKit_BeginFrame();
}

// '1' when the frame end presents, '0' when the screen's picture stands.
char EndFrame()
{
    return DrawFrames_End(frames, false) != nullptr ? '1' : '0';
}

// One step of a timeline, a letter:
//   -  a pass with nothing held          L  a pass with Left held (pressed, if it was not)
//   Z  a pass with Z held                 w  a window event (exposed, resized), then a pass
//   p  a paused watcher's frame: no frame body, nothing drawn
//   s  a watcher's step: the frame cleared and one frame body run, nothing held
// and after each the frame's end. The timeline's presents start with the frame end before
// any pass (the first present, of nothing drawn yet).
std::string RunSteps(const char* steps)
{
    std::string presents(1, EndFrame());
    for (const char* step = steps; *step != '\0'; ++step) {
        switch (*step) {
        case 'p':
            break;
        case 's':
            Kit_Clear();
            Kelmo_Frame();
            break;
        case 'w':
            DrawFrames_Stale(frames);
            [[fallthrough]];
        default:
            ScriptedKit_SetPad(*step == 'L' ? Pad_Left : *step == 'Z' ? Pad_Z : 0);
            EXPECT_TRUE(Kelmo_Pass());
            break;
        }
        RecordFrame();
        presents += EndFrame();
    }
    return presents;
}

struct Timeline {
    const char* name;
    const char* before; // passes run before the timeline starts: its frame ends are not read
    const char* steps;
    const char* presents;
};

std::ostream& operator<<(std::ostream& out, const Timeline& timeline)
{
    return out << timeline.name;
}

// The title leaves on Z's release; the first block then waits at the top, falling a row every
// 16 frames, and the score shows nothing new: a still picture but for those rows.
const Timeline Timelines[] = {
    // The empty first present, the title, then nothing for as long as the title stands.
    {"TitleHeld", "", "------------", "1100000000000"},
    // Z leaves the title in its second frame held; the game's first picture is drawn in
    // the frame that starts it.
    {"TitleLeftByZ", "", "---ZZ--", "11000100"},
    // A press moves the block in the frame it is read; the frames around it stand.
    {"KeyPressShownThatFrame", "ZZ----", "---L----", "000010000"},
    // A window event presents the picture on the screen again, unchanged as it is.
    {"WindowEventPresentsAgain", "", "----w---w", "1100010001"},
    // A paused watcher runs no frame body: nothing drawn is no change, not an empty picture.
    // A step that draws the same picture is not presented either; one that moves is.
    {"WatcherPausedAndStepped", "", "--ppp-ppsp", "11000000000"},
    // Stepped in play, only the step that lets the block fall a row is presented.
    {"WatcherSteppedInPlay", "ZZ", "ppsssssssssssssssssspp", "00000000000000000100000"},
};

class DrawTimelines : public ::testing::TestWithParam<Timeline> {};

TEST_P(DrawTimelines, PresentOnlyTheFramesThatChange)
{
    const Timeline& t = GetParam();
    ZeroProcessState();
    Kit_SeedRandom(1);
    DrawFrames_Start(frames, false);
    ASSERT_EQ(Kelmo_Start(), 0);
    for (const char* step = t.before; *step != '\0'; ++step) {
        ScriptedKit_SetPad(*step == 'Z' ? Pad_Z : 0);
        ASSERT_TRUE(Kelmo_Pass());
        RecordFrame();
        EndFrame();
    }
    EXPECT_EQ(RunSteps(t.steps), t.presents);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawTimelines, ::testing::ValuesIn(Timelines),
    [](const ::testing::TestParamInfo<Timeline>& info) { return std::string(info.param.name); });

// A block falling untouched: a present on each frame it moved a row, none between, and
// with every present of the same picture compared away, the same presents as a kit that
// checks the rows itself would make.
TEST(DrawTimeline, FallingBlockPresentsEachRowItMoves)
{
    ZeroProcessState();
    Kit_SeedRandom(1);
    DrawFrames_Start(frames, false);
    ASSERT_EQ(Kelmo_Start(), 0);
    for (const int pad : {0, int{Pad_Z}, 0}) {
        ScriptedKit_SetPad(pad);
        ASSERT_TRUE(Kelmo_Pass());
        RecordFrame();
        EndFrame();
    }
    const BlocksGame& game = Kelmo_Record();
    ASSERT_EQ(game.Score, 0);
    std::string moved;
    std::string presented;
    int row = game.BlocksPosition_Y;
    for (int frame = 0; frame < 80; ++frame) {
        ScriptedKit_SetPad(0);
        ASSERT_TRUE(Kelmo_Pass());
        moved += game.BlocksPosition_Y != row ? '1' : '0';
        row = game.BlocksPosition_Y;
        RecordFrame();
        presented += EndFrame();
    }
    EXPECT_GE(std::count(moved.begin(), moved.end(), '1'), 4) << moved;
    EXPECT_EQ(presented, moved);
}

// KELMO_PRESENT=always: every frame end presents, drawn or not.
TEST(DrawTimeline, AlwaysPresentsEveryFrame)
{
    ZeroProcessState();
    Kit_SeedRandom(1);
    DrawFrames_Start(frames, true);
    ASSERT_EQ(Kelmo_Start(), 0);
    EXPECT_EQ(RunSteps("----pp"), "1111111");
}

// A list filled from one buffer whose bytes change between frames, as formatted text is:
// the list keeps the bytes, so the change is seen.
TEST(DrawList, TextFromOneBufferWithOtherBytesIsPresented)
{
    static DrawFrames own;
    DrawFrames_Start(own, false);
    char shared[16] = "Score 100";
    DrawList_Text(DrawFrames_Recording(own), 10, 10, 0xFFFFFF, shared);
    ASSERT_NE(DrawFrames_End(own, false), nullptr);
    DrawList_Text(DrawFrames_Recording(own), 10, 10, 0xFFFFFF, shared);
    EXPECT_EQ(DrawFrames_End(own, false), nullptr) << "the same bytes again";
    std::memcpy(shared, "Score 140", 9);
    DrawList_Text(DrawFrames_Recording(own), 10, 10, 0xFFFFFF, shared);
    const DrawList* shown = DrawFrames_End(own, false);
    ASSERT_NE(shown, nullptr) << "other bytes in the same buffer";
    EXPECT_EQ(std::string(DrawList_TextOf(*shown, shown->entries[0]), shown->entries[0].textLength), "Score 140");
}

// Two lists differ when any one thing drawn differs; the same draws in the same order are
// the same however the texts were split into calls only when the calls are the same.
struct Difference {
    const char* name;
    void (*draw)(DrawList& list);
};

void Base(DrawList& list)
{
    DrawList_Clear(list);
    DrawList_Image(list, 16, 32, 3);
    DrawList_Text(list, 40, 50, 0xFFFFFF, "AB");
    DrawList_Text(list, 40, 70, 0xFFC800, "C");
}

const Difference Differences[] = {
    {"ImageX", [](DrawList& l) { DrawList_Clear(l); DrawList_Image(l, 17, 32, 3); DrawList_Text(l, 40, 50, 0xFFFFFF, "AB"); DrawList_Text(l, 40, 70, 0xFFC800, "C"); }},
    {"ImageY", [](DrawList& l) { DrawList_Clear(l); DrawList_Image(l, 16, 33, 3); DrawList_Text(l, 40, 50, 0xFFFFFF, "AB"); DrawList_Text(l, 40, 70, 0xFFC800, "C"); }},
    {"ImageHandle", [](DrawList& l) { DrawList_Clear(l); DrawList_Image(l, 16, 32, 4); DrawList_Text(l, 40, 50, 0xFFFFFF, "AB"); DrawList_Text(l, 40, 70, 0xFFC800, "C"); }},
    {"TextColour", [](DrawList& l) { DrawList_Clear(l); DrawList_Image(l, 16, 32, 3); DrawList_Text(l, 40, 50, 0xFFFFFE, "AB"); DrawList_Text(l, 40, 70, 0xFFC800, "C"); }},
    {"TextByte", [](DrawList& l) { DrawList_Clear(l); DrawList_Image(l, 16, 32, 3); DrawList_Text(l, 40, 50, 0xFFFFFF, "AC"); DrawList_Text(l, 40, 70, 0xFFC800, "C"); }},
    {"TextSplitOtherwise", [](DrawList& l) { DrawList_Clear(l); DrawList_Image(l, 16, 32, 3); DrawList_Text(l, 40, 50, 0xFFFFFF, "A"); DrawList_Text(l, 40, 70, 0xFFC800, "BC"); }},
    {"OrderOfDraws", [](DrawList& l) { DrawList_Clear(l); DrawList_Text(l, 40, 50, 0xFFFFFF, "AB"); DrawList_Image(l, 16, 32, 3); DrawList_Text(l, 40, 70, 0xFFC800, "C"); }},
    {"NoClear", [](DrawList& l) { DrawList_Image(l, 16, 32, 3); DrawList_Text(l, 40, 50, 0xFFFFFF, "AB"); DrawList_Text(l, 40, 70, 0xFFC800, "C"); }},
    {"OneDrawMore", [](DrawList& l) { Base(l); DrawList_Image(l, 0, 0, 0); }},
    {"ImageForText", [](DrawList& l) { DrawList_Clear(l); DrawList_Image(l, 16, 32, 3); DrawList_Image(l, 40, 50, 0xFFFFFF); DrawList_Text(l, 40, 70, 0xFFC800, "C"); }},
};

class DrawListDifferences : public ::testing::TestWithParam<Difference> {};

TEST_P(DrawListDifferences, AnyDrawThatDiffersIsAnotherPicture)
{
    static DrawList a;
    static DrawList b;
    DrawList_Empty(a);
    DrawList_Empty(b);
    Base(a);
    Base(b);
    ASSERT_TRUE(DrawList_Same(a, b));
    DrawList_Empty(b);
    GetParam().draw(b);
    EXPECT_FALSE(DrawList_Same(a, b));
    EXPECT_FALSE(DrawList_Same(b, a));
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawListDifferences, ::testing::ValuesIn(Differences),
    [](const ::testing::TestParamInfo<Difference>& info) { return std::string(info.param.name); });

// A frame that draws more than the list holds is no longer known: never taken for the
// picture on the screen, even drawn twice the same.
TEST(DrawList, AnOverflowedFrameIsAlwaysPresented)
{
    static DrawFrames own;
    DrawFrames_Start(own, false);
    for (int round = 0; round < 3; ++round) {
        DrawList& list = DrawFrames_Recording(own);
        for (int i = 0; i <= DrawList_MaxEntries; ++i) {
            DrawList_Image(list, i, 0, 1);
        }
        ASSERT_TRUE(list.overflowed);
        EXPECT_NE(DrawFrames_End(own, false), nullptr) << round;
    }
    const std::string longText(DrawList_TextBytes + 1, 'x');
    DrawList_Text(DrawFrames_Recording(own), 0, 0, 0, longText.c_str());
    EXPECT_TRUE(DrawFrames_Recording(own).overflowed);
    EXPECT_EQ(DrawFrames_Recording(own).textUsed, 0);
}

} // namespace
