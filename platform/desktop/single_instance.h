// Keeps a second copy of the game from starting. Each system has its own form
// (single_instance_posix.cpp, single_instance_windows.cpp); the kit only sees these two calls.
#pragma once

#include <cstddef>

enum class InstanceClaim {
    // This is the only running copy for this user (on Windows, for this logon session);
    // the claim lasts until SingleInstance_Release or the end of the process, however it
    // ends.
    Claimed,
    // Another copy holds the claim.
    AlreadyRunning,
    // No claim could be made in a safe place; `why` says where it was tried and what failed.
    NoSafePlace,
};

InstanceClaim SingleInstance_Acquire(char* why = nullptr, std::size_t size = 0);
void SingleInstance_Release();
