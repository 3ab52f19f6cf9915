// The per-user instance lock.
#include "kit_fixture.h"

#include "platform/single_instance.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(chmod(runtime.Path().c_str(), 0700), 0);
        SetEnvironment("XDG_RUNTIME_DIR", runtime.Path().c_str());
        SetEnvironment("XDG_CACHE_HOME", cache.Path().c_str());
    }
    void TearDown() override { SingleInstance_Release(); }

    // Whether a lock on the file could be taken right now by someone else.
    static bool Free(const std::string& path)
    {
        const int file = open(path.c_str(), O_RDONLY);
        const bool free = file >= 0 && flock(file, LOCK_EX | LOCK_NB) == 0;
        if (file >= 0) {
            close(file);
        }
        return free;
    }

    TempFolder runtime;
    TempFolder cache;
};

TEST_F(SingleInstanceTest, LockLivesInTheRuntimeFolderAndStays)
{
    ASSERT_TRUE(SingleInstance_Acquire());
    const std::string lock = runtime.File("kelmo.lock");
    struct stat info;
    ASSERT_EQ(stat(lock.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(Free(lock));
    SingleInstance_Release();
    EXPECT_TRUE(Free(lock));
    EXPECT_EQ(stat(lock.c_str(), &info), 0) << "the file is never removed";
    EXPECT_TRUE(SingleInstance_Acquire());
}

TEST_F(SingleInstanceTest, HeldLockRefusesASecondCopy)
{
    const int other = open(runtime.File("kelmo.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(SingleInstance_Acquire());
    close(other);
    EXPECT_TRUE(SingleInstance_Acquire());
}

TEST_F(SingleInstanceTest, KilledHolderLeavesNoStaleLock)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char answer = SingleInstance_Acquire() ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    EXPECT_FALSE(SingleInstance_Acquire()) << "the child holds it";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(SingleInstance_Acquire());
}

TEST_F(SingleInstanceTest, UnsafeRuntimeFolderIsPassedOver)
{
    // Open to others, or not there at all: the lock goes to the private cache folder.
    ASSERT_EQ(chmod(runtime.Path().c_str(), 0777), 0);
    ASSERT_TRUE(SingleInstance_Acquire());
    struct stat info;
    EXPECT_NE(stat(runtime.File("kelmo.lock").c_str(), &info), 0);
    ASSERT_EQ(stat(cache.File("kelmo").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(Free(cache.File("kelmo/kelmo.lock")));
    SingleInstance_Release();

    SetEnvironment("XDG_RUNTIME_DIR", nullptr);
    ASSERT_TRUE(SingleInstance_Acquire());
    EXPECT_FALSE(Free(cache.File("kelmo/kelmo.lock")));
}

TEST_F(SingleInstanceTest, LinkInPlaceOfTheLockIsNotFollowed)
{
    const std::string target = cache.File("victim");
    WriteFile(target, {'k', 'e', 'e', 'p'});
    ASSERT_EQ(symlink(target.c_str(), runtime.File("kelmo.lock").c_str()), 0);
    EXPECT_FALSE(SingleInstance_Acquire());
    EXPECT_TRUE(Free(target));
    EXPECT_EQ(ReadFile(target).size(), 4u);
}

} // namespace
