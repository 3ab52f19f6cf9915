// Start-up failures that depend on the POSIX side: the X11 or Wayland display and the
// flock instance lock.
#include "kit_fixture.h"

#include "platform/kit.h"

#include <fcntl.h>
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

} // namespace
