// Start-up failures that depend on the POSIX side: the X11 or Wayland display and the
// flock instance lock.
#include "kit_fixture.h"

#include "platform/kit.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

TEST(KitStart, FailsWithoutADisplay)
{
    TempFolder folder;
    SetEnvironment("XDG_RUNTIME_DIR", folder.Path().c_str());
    SetEnvironment("SDL_VIDEODRIVER", nullptr);
    SetEnvironment("DISPLAY", nullptr);
    SetEnvironment("WAYLAND_DISPLAY", nullptr);
    // SDL would fall back to a driver that shows nothing; asked for by name, as the other
    // tests here do, such a driver is fine.
    EXPECT_EQ(Kit_Start(), -1);
    Kit_End();
    Kit_End();
}

TEST(KitStart, FailsWhileAnotherCopyHoldsTheLock)
{
    TempFolder folder;
    SetEnvironment("XDG_RUNTIME_DIR", folder.Path().c_str());
    SetEnvironment("SDL_VIDEODRIVER", "dummy");
    const int other = open(folder.File("kelmo.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Kit_Start(), -1);
    Kit_End();
    close(other);
    EXPECT_EQ(Kit_Start(), 0);
    Kit_End();
}

// Two copies of a game that writes no files cannot harm each other: with nowhere safe for
// the lock, the game says why and plays.
TEST(KitStart, StartsWithoutALockWhenNoSafePlaceExists)
{
    TempFolder folder;
    const std::string fifo = folder.File("kelmo.lock");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(chmod(folder.Path().c_str(), 0700), 0);
    SetEnvironment("XDG_RUNTIME_DIR", folder.Path().c_str());
    SetEnvironment("SDL_VIDEODRIVER", "dummy");
    ::testing::internal::CaptureStderr();
    const int started = Kit_Start();
    const std::string said = ::testing::internal::GetCapturedStderr();
    Kit_End();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(said, "kelmo: cannot make the single-instance lock (" + fifo
                        + ": not a regular file); starting without it\n");
}

} // namespace
