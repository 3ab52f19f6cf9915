// The per-session instance mutex, and the start-up failure it causes.
#include "kit_fixture.h"

#include "platform/kit.h"
#include "platform/desktop/single_instance.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace {

// Checks the claim on Windows, where it rests on a named mutex: a copy counts as running while the
// name exists in the session. NameTaken looks at the name from outside, and the fixture releases
// the claim after each of its tests. For the killed holder, the test program starts itself again
// with only the disabled holder test selected. That child takes the name, signals an event whose
// name it reads from an environment variable, and sleeps until it is terminated.
const wchar_t MutexName[] = L"Local\\Kelmo.SingleInstance";
// Names the event by which the holder in a child process says it holds the mutex.
const wchar_t ReadyVariable[] = L"KELMO_TEST_HOLDER_READY";

// Whether the name exists in the session, held by any process.
bool NameTaken()
{
    HANDLE handle = OpenMutexW(SYNCHRONIZE, FALSE, MutexName);
    if (handle == nullptr) {
        return false;
    }
    // A named mutex lasts as long as some handle to it is open, so keeping this one would itself
    // hold the name.
    CloseHandle(handle);
    return true;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void TearDown() override { SingleInstance_Release(); }
};

TEST_F(SingleInstanceTest, NameLastsUntilRelease)
{
    ASSERT_FALSE(NameTaken()) << "another copy of the game runs in this session";
    ASSERT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
    EXPECT_TRUE(NameTaken());
    EXPECT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed) << "the holder asking again keeps its claim";
    SingleInstance_Release();
    EXPECT_FALSE(NameTaken());
    EXPECT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
}

TEST_F(SingleInstanceTest, HeldNameRefusesASecondCopy)
{
    SetEnvironment("SDL_VIDEODRIVER", "dummy");
    // FALSE leaves the mutex unowned: the refusal depends on the name existing, not on who owns
    // the mutex.
    HANDLE other = CreateMutexW(nullptr, FALSE, MutexName);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(SingleInstance_Acquire(), InstanceClaim::AlreadyRunning);
    EXPECT_EQ(Kit_Start(), -1);
    Kit_End();
    CloseHandle(other);
    EXPECT_FALSE(NameTaken()) << "a refused copy keeps no handle to the name";
    EXPECT_EQ(Kit_Start(), 0) << SDL_GetError();
    Kit_End();
}

// Run by KilledHolderLeavesNoStaleName in a child process: takes the name, says so, and
// waits to be killed.
TEST(SingleInstanceHolder, DISABLED_HoldUntilKilled)
{
    wchar_t eventName[128];
    const DWORD length = GetEnvironmentVariableW(ReadyVariable, eventName, 128);
    // The length is 0 when the variable is missing and at least 128 when the value does not fit.
    ASSERT_TRUE(length > 0 && length < 128);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName);
    ASSERT_NE(ready, nullptr);
    ASSERT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
    SetEvent(ready);
    Sleep(INFINITE);
}

TEST_F(SingleInstanceTest, KilledHolderLeavesNoStaleName)
{
    const std::wstring eventName = L"Local\\Kelmo.Test.HolderReady." + std::to_wstring(GetCurrentProcessId());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(ready, nullptr);
    // Must come before CreateProcessW, which hands the child a copy of this environment.
    ASSERT_TRUE(SetEnvironmentVariableW(ReadyVariable, eventName.c_str()));

    wchar_t program[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    std::wstring command = L"\"" + std::wstring(program) + L"\""
        + L" --gtest_also_run_disabled_tests --gtest_filter=SingleInstanceHolder.DISABLED_HoldUntilKilled";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(program, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
    // Waiting for the process too ends the wait at once if the child exits early. The result is
    // then WAIT_OBJECT_0 + 1 and the check fails without sitting out the 30 seconds.
    const HANDLE waitFor[2] = {ready, child.hProcess};
    const DWORD woken = WaitForMultipleObjects(2, waitFor, FALSE, 30000);
    EXPECT_EQ(woken, WAIT_OBJECT_0) << "the child did not take the name";

    EXPECT_EQ(SingleInstance_Acquire(), InstanceClaim::AlreadyRunning) << "the child holds it";
    TerminateProcess(child.hProcess, 9);
    // TerminateProcess returns before the child is gone. Its handle to the mutex must be closed
    // before the name can be claimed again.
    WaitForSingleObject(child.hProcess, 30000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(ready);
    SetEnvironmentVariableW(ReadyVariable, nullptr);
    EXPECT_EQ(SingleInstance_Acquire(), InstanceClaim::Claimed);
}

} // namespace
