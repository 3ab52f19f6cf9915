// Keeps a second copy of the game from starting. Each system has its own form
// (single_instance_posix.cpp, single_instance_windows.cpp); the kit only sees these two calls.
#pragma once

// True when this is the only running copy for this user (on Windows, for this logon
// session); the claim lasts until SingleInstance_Release or the end of the process,
// however it ends.
bool SingleInstance_Acquire();
void SingleInstance_Release();
