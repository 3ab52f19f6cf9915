// The per-user instance lock.
#include "kit_fixture.h"

#include "platform/desktop/single_instance.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test gets fresh runtime and cache folders through the environment, so the instance lock
// lands in one of them and not in the user's real folders.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A runtime folder open to others is passed over, so the tests start from a private one
        // and loosen it themselves.
        ASSERT_EQ(chmod(runtime.Path().c_str(), 0700), 0);
        SetEnvironment("XDG_RUNTIME_DIR", runtime.Path().c_str());
        SetEnvironment("XDG_CACHE_HOME", cache.Path().c_str());
    }
    // The claim outlives the call that made it, and several tests end while holding one; without
    // this the next test would start with it.
    void TearDown() override { SingleInstance_Release(); }

    // Whether a lock on the file could be taken right now by someone else.
    static bool Free(const std::string& path)
    {
        // A flock belongs to the open file description, so this separate open conflicts with a
        // lock held by this same process. A file that can't be opened also counts as not free.
        const int file = open(path.c_str(), O_RDONLY);
        const bool free = file >= 0 && flock(file, LOCK_EX | LOCK_NB) == 0;
        if (file >= 0) {
            // Closing also drops the lock the probe has just taken, so asking doesn't block a
            // later claim.
            close(file);
        }
        return free;
    }

    TempFolder runtime;
    TempFolder cache;
};

TEST_F(SingleInstanceTest, LockLivesInTheRuntimeFolderAndStays)
{
    ASSERT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
    const std::string lock = runtime.File("kelmo.lock");
    struct stat info;
    ASSERT_EQ(stat(lock.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(Free(lock));
    SingleInstance_Release();
    EXPECT_TRUE(Free(lock));
    EXPECT_EQ(stat(lock.c_str(), &info), 0) << "the file is never removed";
    // The file left from the first claim is taken again: its presence alone doesn't mean a running
    // copy.
    EXPECT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
}

TEST_F(SingleInstanceTest, HeldLockRefusesASecondCopy)
{
    // The test plays the other copy through a descriptor of its own; no second process is needed.
    const int other = open(runtime.File("kelmo.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(SingleInstance_Acquire(), InstanceClaim::AlreadyRunning);
    close(other);
    EXPECT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
}

TEST_F(SingleInstanceTest, KilledHolderLeavesNoStaleLock)
{
    // The pipe makes the parent wait until the child has tried for the lock; otherwise the two
    // claims would race.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char answer = SingleInstance_Acquire() == InstanceClaim::Claimed ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        // Keeps the child alive with the lock until it is killed. Should pause return, _exit ends
        // the child without running the parent's test cleanup a second time.
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(SingleInstance_Acquire(), InstanceClaim::AlreadyRunning) << "the child holds it";
    kill(child, SIGKILL);
    // Once the child is reaped its descriptors are closed and its lock is gone, so the next claim
    // can't come too early.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
}

TEST_F(SingleInstanceTest, UnsafeRuntimeFolderIsPassedOver)
{
    // Open to others, or not there at all: the lock goes to the private cache folder.
    ASSERT_EQ(chmod(runtime.Path().c_str(), 0777), 0);
    ASSERT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
    struct stat info;
    EXPECT_NE(stat(runtime.File("kelmo.lock").c_str(), &info), 0);
    ASSERT_EQ(stat(cache.File("kelmo").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(Free(cache.File("kelmo/kelmo.lock")));
    // Without the release, the claim below would not have to choose a folder afresh.
    SingleInstance_Release();

    SetEnvironment("XDG_RUNTIME_DIR", nullptr);
    ASSERT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
    EXPECT_FALSE(Free(cache.File("kelmo/kelmo.lock")));
}

// XDG_RUNTIME_DIR given as a link is followed; what counts is the folder it leads to.
TEST_F(SingleInstanceTest, RuntimeFolderGivenAsALinkIsJudgedByItsTarget)
{
    // The link sits in a third folder, so neither the runtime nor the cache folder contains it.
    TempFolder place;
    const std::string link = place.File("runtime-link");
    ASSERT_EQ(symlink(runtime.Path().c_str(), link.c_str()), 0);
    SetEnvironment("XDG_RUNTIME_DIR", link.c_str());
    ASSERT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
    EXPECT_FALSE(Free(runtime.File("kelmo.lock"))) << "the private folder behind the link holds the lock";
    SingleInstance_Release();

    ASSERT_EQ(chmod(runtime.Path().c_str(), 0777), 0);
    ASSERT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
    EXPECT_FALSE(Free(cache.File("kelmo/kelmo.lock"))) << "a link to a folder open to others is passed over";
}

TEST_F(SingleInstanceTest, LinkInPlaceOfTheLockIsNotFollowed)
{
    const std::string target = cache.File("victim");
    WriteFile(target, {'k', 'e', 'e', 'p'});
    ASSERT_EQ(symlink(target.c_str(), runtime.File("kelmo.lock").c_str()), 0);
    char why[1024];
    // The cache folder is usable here, yet it isn't tried: a bad folder leads to the fallback, a
    // bad lock file ends the search.
    EXPECT_EQ(SingleInstance_Acquire(why, sizeof why), InstanceClaim::NoSafePlace);
    EXPECT_EQ(std::string(why), runtime.File("kelmo.lock") + ": a symbolic link, not followed");
    EXPECT_TRUE(Free(target));
    // Still four bytes: the target was neither emptied nor written through the link.
    EXPECT_EQ(ReadFile(target).size(), 4u);
}

TEST_F(SingleInstanceTest, LockFileOpenToOthersIsMadePrivate)
{
    const int other = open(runtime.File("kelmo.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    // Set with fchmod because the umask would strip bits from a mode given to open.
    ASSERT_EQ(fchmod(other, 0666), 0);
    close(other);
    ASSERT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
    struct stat info;
    ASSERT_EQ(stat(runtime.File("kelmo.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Places where no lock can be made safely: each says which path failed and why, and none
// passes for a running copy.
TEST_F(SingleInstanceTest, NoSafePlaceSaysWhereAndWhy)
{
    struct Case {
        const char* name;
        const char* runtimeDir; // under the runtime folder; null: XDG_RUNTIME_DIR unset
        // Only null or not matters; when set, the case's cache folder is used and this text is
        // not.
        const char* cacheHome;  // null: XDG_CACHE_HOME unset and HOME=/nonexistent
        void (*make)(const std::string& runtime, const std::string& cache);
        const char* expected;   // @R the runtime folder, @C the cache folder
    };
    const Case cases[] = {
        {"no runtime folder and no home", nullptr, nullptr, [](const std::string&, const std::string&) {},
         "XDG_RUNTIME_DIR is not set; /nonexistent/.cache: No such file or directory"},
        {"FIFO as the lock", "", "", [](const std::string& r, const std::string&) { mkfifo((r + "/kelmo.lock").c_str(), 0600); },
         "@R/kelmo.lock: not a regular file"},
        {"folder as the lock", "", "", [](const std::string& r, const std::string&) { mkdir((r + "/kelmo.lock").c_str(), 0700); },
         "@R/kelmo.lock: Is a directory"},
        {"runtime folder is a file, cache folder a link", "/file", "",
         [](const std::string& r, const std::string& c) {
             // The cache link leads to a private folder, so it is refused for being a link, not
             // for its target's mode. Only XDG_RUNTIME_DIR itself may be a link.
             WriteFile(r + "/file", {});
             (void)!symlink(r.c_str(), (c + "/kelmo").c_str());
         },
         "@R/file: Not a directory; @C/kelmo: a symbolic link, not followed"},
    };
    const char* home = std::getenv("HOME");
    // Copied because changing HOME below may invalidate the pointer from getenv.
    const std::string savedHome = home != nullptr ? home : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders for each case, so a FIFO or link made by one can't affect the next.
        TempFolder r, k;
        ASSERT_EQ(chmod(r.Path().c_str(), 0700), 0);
        c.make(r.Path(), k.Path());
        const std::string runtimeDir = r.Path() + (c.runtimeDir != nullptr ? c.runtimeDir : "");
        SetEnvironment("XDG_RUNTIME_DIR", c.runtimeDir != nullptr ? runtimeDir.c_str() : nullptr);
        SetEnvironment("XDG_CACHE_HOME", c.cacheHome != nullptr ? k.Path().c_str() : nullptr);
        SetEnvironment("HOME", c.cacheHome != nullptr ? savedHome.c_str() : "/nonexistent");
        std::string expected = c.expected;
        // Runs until no mark is left; 2 is the mark's length. In the last case this turns
        // "@R/file" into the real path, and the next loop does the same for "@C/kelmo".
        for (std::size_t at; (at = expected.find("@R")) != std::string::npos;) {
            expected.replace(at, 2, r.Path());
        }
        for (std::size_t at; (at = expected.find("@C")) != std::string::npos;) {
            expected.replace(at, 2, k.Path());
        }
        char why[1024];
        EXPECT_EQ(SingleInstance_Acquire(why, sizeof why), InstanceClaim::NoSafePlace);
        EXPECT_EQ(std::string(why), expected);
    }
    SetEnvironment("HOME", home != nullptr ? savedHome.c_str() : nullptr);
}

// As root, folders of another user can be made; elsewhere this is skipped.
TEST_F(SingleInstanceTest, FoldersOfAnotherUserAreRefused)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a folder to another user";
    }
    ASSERT_EQ(chown(runtime.Path().c_str(), 65534, 65534), 0);
    // Made beforehand, since a claim would otherwise create this folder itself, with the right
    // owner.
    ASSERT_EQ(mkdir(cache.File("kelmo").c_str(), 0700), 0);
    ASSERT_EQ(chown(cache.File("kelmo").c_str(), 65534, 65534), 0);
    char why[1024];
    EXPECT_EQ(SingleInstance_Acquire(why, sizeof why), InstanceClaim::NoSafePlace);
    // Both folders are named in the order they were tried, joined by a semicolon.
    EXPECT_EQ(std::string(why), runtime.Path() + ": owned by user 65534, not by us (user 0); " + cache.File("kelmo")
                                    + ": owned by user 65534, not by us (user 0)");
    struct stat info;
    EXPECT_NE(stat(runtime.File("kelmo.lock").c_str(), &info), 0);
    EXPECT_NE(stat(cache.File("kelmo/kelmo.lock").c_str(), &info), 0);
}

} // namespace
