// Start-up, closing and the wait while the window is in the background.
#include "kit_fixture.h"

#include "platform/kit.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using PumpTest = KitTest;

// Kit_Present gives 0 while the window is open. Once a pump has taken the quit, both calls give
// -1, and a second pump with no new event still does.
TEST_F(PumpTest, QuitEndsTheLoop)
{
    EXPECT_EQ(Kit_Present(), 0);
    PushQuit();
    EXPECT_EQ(Kit_Pump(), -1);
    EXPECT_EQ(Kit_Present(), -1);
    EXPECT_EQ(Kit_Pump(), -1) << "closed stays closed";
}

TEST_F(PumpTest, CloseRequestEndsTheLoop)
{
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(Kit_Pump(), -1);
}

TEST_F(PumpTest, CloseWhileInTheBackgroundEndsTheWait)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushQuit();
    EXPECT_EQ(Kit_Pump(), -1);
}

TEST_F(PumpTest, BackgroundWaitLastsUntilFocusReturns)
{
    for (const SDL_WindowEventID away : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
        const SDL_WindowEventID back =
            away == SDL_WINDOWEVENT_FOCUS_LOST ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_RESTORED;
        std::atomic<bool> returned{false};
        PushWindowEvent(away);
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Set before the event is pushed, so a pump woken by that event finds it true. A pump
            // that did not wait would return within the 200 ms sleep and find it false.
            returned = true;
            PushWindowEvent(back);
        });
        EXPECT_EQ(Kit_Pump(), 0);
        // An EXPECT, not an ASSERT: leaving early would destroy a thread not yet joined, which
        // ends the program.
        EXPECT_TRUE(returned) << "the pump came back before the window did";
        other.join();
    }
}

} // namespace
