// One copy per logon session, through a named mutex in the session's own namespace. Only
// the name matters, not who owns the mutex: the system removes the name with its last
// handle, so a crashed or killed copy never blocks the next one.
#include "platform/single_instance.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

constexpr wchar_t MutexName[] = L"Local\\Kelmo.SingleInstance";

HANDLE mutex = nullptr;

} // namespace

bool SingleInstance_Acquire()
{
    if (mutex != nullptr) {
        return true;
    }
    // Not inherited, so a program the game starts cannot keep the name alive after it.
    // A name held by someone who denies us access fails here as well: that copy, or
    // whoever squats the name, is running.
    HANDLE handle = CreateMutexW(nullptr, FALSE, MutexName);
    if (handle == nullptr) {
        return false;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        return false;
    }
    mutex = handle;
    return true;
}

void SingleInstance_Release()
{
    if (mutex != nullptr) {
        CloseHandle(mutex);
    }
    mutex = nullptr;
}
