// One copy per logon session, through a named mutex in the session's own namespace. Only
// the name matters, not who owns the mutex: the system removes the name with its last
// handle, so a crashed or killed copy never blocks the next one.
#include "platform/desktop/single_instance.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>

namespace {

constexpr wchar_t MutexName[] = L"Local\\Kelmo.SingleInstance";

HANDLE mutex = nullptr;

} // namespace

InstanceClaim SingleInstance_Acquire(char* why, std::size_t size)
{
    if (why != nullptr && size > 0) {
        why[0] = '\0';
    }
    if (mutex != nullptr) {
        return InstanceClaim::Claimed;
    }
    // Not inherited, so a program the game starts cannot keep the name alive after it.
    // A name held by someone who denies us access fails with ERROR_ACCESS_DENIED: that
    // copy, or whoever squats the name, is running.
    HANDLE handle = CreateMutexW(nullptr, FALSE, MutexName);
    if (handle == nullptr) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            return InstanceClaim::AlreadyRunning;
        }
        if (why != nullptr && size > 0) {
            std::snprintf(why, size, "cannot make the named mutex Local\\Kelmo.SingleInstance: error %lu",
                          static_cast<unsigned long>(error));
        }
        return InstanceClaim::NoSafePlace;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        return InstanceClaim::AlreadyRunning;
    }
    mutex = handle;
    return InstanceClaim::Claimed;
}

void SingleInstance_Release()
{
    if (mutex != nullptr) {
        CloseHandle(mutex);
    }
    mutex = nullptr;
}
