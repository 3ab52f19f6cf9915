// The watcher's decisions, apart from any window: how many game frames each shown frame
// runs at each speed, paused and stepping, the title that says so; and the program's
// command line.
#include "platform/desktop/desktop_options.h"
#include "platform/replay/watch_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Game frames run over `shown` shown frames.
int FramesOver(WatchState& state, int shown)
{
    int frames = 0;
    for (int i = 0; i < shown; ++i) {
        // Each call stands for one shown frame and moves the state on: it counts towards the next
        // game frame at slow speeds and uses up a pending step. Calling this helper again
        // therefore continues where the last call stopped.
        frames += WatchState_Frames(state);
    }
    return frames;
}

// Eight shown frames hold two whole cycles of the slowest speed, so the slow rows give whole
// numbers: 8 / 4 = 2 frames at 1/4x, 8 / 2 = 4 at 1/2x. At the top, 8 x 8 = 64, and nine presses
// give the same 64 as three.
TEST(WatchState, SpeedSetsTheFramesEachShownFrameRuns)
{
    // Each row: presses of + (positive) or - (negative) from 1x, then the frames run over
    // 8 shown frames, and the speed in the title.
    const struct {
        int presses;
        int frames;
        const char* title;
    } cases[] = {
        {0, 8, "Kelmo - replay 1x"},    {1, 16, "Kelmo - replay 2x"},  {2, 32, "Kelmo - replay 4x"},
        {3, 64, "Kelmo - replay 8x"},   {9, 64, "Kelmo - replay 8x"},  // no faster than 8x
        {-1, 4, "Kelmo - replay 1/2x"}, {-2, 2, "Kelmo - replay 1/4x"},
        {-7, 2, "Kelmo - replay 1/4x"}, // no slower than 1/4x
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presses);
        // A new state for each row, since speed and the progress towards the next frame both carry
        // over from call to call.
        WatchState state;
        // The sign only picks the key, the size gives the number of presses; at 0 the loop is
        // skipped and the starting speed itself is checked.
        for (int i = 0; i < (c.presses > 0 ? c.presses : -c.presses); ++i) {
            WatchState_Key(state, c.presses > 0 ? WatchKey::Faster : WatchKey::Slower);
        }
        EXPECT_EQ(FramesOver(state, 8), c.frames);
        char title[128];
        WatchState_Title(state, WatchEnd{}, title, sizeof title);
        EXPECT_STREQ(title, c.title);
    }
}

// A total would hide when the frames fall. At 1/4x the frame comes on the fourth shown frame of
// each cycle, not the first, which only the sequence shows.
TEST(WatchState, SlowSpeedsRunAFrameEveryFewShownFrames)
{
    WatchState state;
    WatchState_Key(state, WatchKey::Slower);
    WatchState_Key(state, WatchKey::Slower);
    std::vector<int> run;
    for (int i = 0; i < 8; ++i) {
        run.push_back(WatchState_Frames(state));
    }
    EXPECT_EQ(run, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST(WatchState, PausedRunsNothingButTheFramesSteppedThrough)
{
    WatchState state;
    // At 2x a step and normal running can be told apart: a step runs 1 frame, an unpaused shown
    // frame runs 2.
    WatchState_Key(state, WatchKey::Faster);
    WatchState_Key(state, WatchKey::Step); // not paused: no step
    EXPECT_EQ(WatchState_Frames(state), 2);
    WatchState_Key(state, WatchKey::Pause);
    char title[128];
    WatchState_Title(state, WatchEnd{}, title, sizeof title);
    EXPECT_STREQ(title, "Kelmo - replay 2x paused");
    // Also shows that the step pressed before the pause was dropped, not saved up; otherwise this
    // sum would be 1.
    EXPECT_EQ(FramesOver(state, 5), 0);
    WatchState_Key(state, WatchKey::Step);
    EXPECT_EQ(WatchState_Frames(state), 1);
    // The step was spent by the call before, so the pause holds again without another key.
    EXPECT_EQ(WatchState_Frames(state), 0);
    WatchState_Key(state, WatchKey::Step);
    WatchState_Key(state, WatchKey::Step); // two presses in one shown frame: still one frame
    EXPECT_EQ(FramesOver(state, 3), 1);
    WatchState_Key(state, WatchKey::Pause);
    // Pausing and stepping leave the chosen speed alone, so play resumes at 2x.
    EXPECT_EQ(WatchState_Frames(state), 2);
}

TEST(WatchState, TheEndSaysWhetherFramesScoreAndHashMatch)
{
    WatchState state;
    char title[256];
    const struct {
        WatchEnd end;
        const char* title;
    } cases[] = {
        {{true, 600, 600, 300, 300, true}, "Kelmo - replay 1x - ended: frames, score and hash match the file"},
        {{true, 600, 600, 300, 400, true},
         "Kelmo - replay 1x - ended: frames 600 (file 600), score 300 (file 400), hash matches"},
        {{true, 600, 600, 300, 300, false},
         "Kelmo - replay 1x - ended: frames 600 (file 600), score 300 (file 300), hash differs"},
    };
    for (const auto& c : cases) {
        WatchState_Title(state, c.end, title, sizeof title);
        EXPECT_STREQ(title, c.title);
        // The frame counts agree in every row, so score and hash settle the expected answer: true
        // for the first row, false for the other two.
        EXPECT_EQ(WatchState_Matches(c.end), c.end.score == c.end.headerScore && c.end.hashMatches);
    }
}

TEST(DesktopOptions, PlaysWatchesHelpsOrRefusesInOneLine)
{
    const struct {
        std::vector<const char*> args;
        DesktopAction action;
        const char* watch;
        const char* problem;
        // Rows that leave this out expect false. The prefix counts only as the first argument, and
        // it is still reported when the rest of the line is refused.
        bool fromDesktop = false;
    } cases[] = {
        {{"kelmo"}, DesktopAction::Play, nullptr, ""},
        {{"kelmo", "--watch", "game.kelr"}, DesktopAction::Watch, "game.kelr", ""},
        {{"kelmo", "--watch", "last"}, DesktopAction::Watch, "last", ""},
        {{"kelmo", "--watch", "https://example.org/#r=S0VMUg"}, DesktopAction::Watch, "https://example.org/#r=S0VMUg",
         ""},
        {{"kelmo", "--help"}, DesktopAction::Help, nullptr, ""},
        {{"kelmo", "-h"}, DesktopAction::Help, nullptr, ""},
        {{"kelmo", "--watch"}, DesktopAction::Refuse, nullptr, "--watch needs a replay: a file, a link or 'last'"},
        {{"kelmo", "--watch", ""}, DesktopAction::Refuse, nullptr, "--watch needs a replay: a file, a link or 'last'"},
        {{"kelmo", "--watch", "a.kelr", "b.kelr"}, DesktopAction::Refuse, nullptr,
         "one replay at a time (b.kelr is one too many)"},
        {{"kelmo", "--help", "me"}, DesktopAction::Refuse, nullptr, "--help takes nothing after it (me)"},
        {{"kelmo", "game.kelr"}, DesktopAction::Refuse, nullptr, "unknown argument: game.kelr"},
        {{"kelmo", "--fullscreen"}, DesktopAction::Refuse, nullptr, "unknown argument: --fullscreen"},
        // The desktop entries' prefix, before whatever follows it.
        {{"kelmo", "--from-desktop", "--watch", "%f.kelr"}, DesktopAction::Watch, "%f.kelr", "", true},
        {{"kelmo", "--from-desktop", "--watch", "last"}, DesktopAction::Watch, "last", "", true},
        {{"kelmo", "--from-desktop"}, DesktopAction::Play, nullptr, "", true},
        {{"kelmo", "--from-desktop", "--watch"}, DesktopAction::Refuse, nullptr,
         "--watch needs a replay: a file, a link or 'last'", true},
        {{"kelmo", "--from-desktop", "--from-desktop"}, DesktopAction::Refuse, nullptr,
         "unknown argument: --from-desktop", true},
        {{"kelmo", "--watch", "a.kelr", "--from-desktop"}, DesktopAction::Refuse, nullptr,
         "one replay at a time (--from-desktop is one too many)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args.back() : "(none)");
        // Unlike the argv given to main, this array has no null pointer after its last entry, so
        // the parser must stop at the count.
        const DesktopOptions options = DesktopOptions_Parse(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(options.action, c.action);
        // EXPECT_STREQ takes two null pointers as equal but null and an empty string as different,
        // so a row with nullptr insists on no replay at all.
        EXPECT_STREQ(options.watch, c.watch);
        EXPECT_STREQ(options.problem, c.problem);
        EXPECT_EQ(options.fromDesktop, c.fromDesktop);
    }
    // An argument from outside is cut, never copied whole.
    const std::string huge(100000, 'x');
    const char* args[] = {"kelmo", huge.c_str()};
    // A length strictly below the array's size leaves room for the terminating zero, without which
    // building the string would read past the end.
    EXPECT_LT(std::string(DesktopOptions_Parse(2, args).problem).size(), sizeof(DesktopOptions::problem));
}

} // namespace
