// Counts every malloc, calloc and realloc of the whole process, the window system's and the
// graphics drivers' included, by standing in for the C library's functions (glibc only).
// Allocations through operator new and SDL_malloc end up here as well.
#pragma once

#include <cstdint>

std::uint64_t LibcAllocCounter_Total();
// The same, made by threads other than the one that called LibcAllocCounter_MarkMainThread.
std::uint64_t LibcAllocCounter_OtherThreads();
void LibcAllocCounter_MarkMainThread();

// While on, the callers' addresses are kept (up to a fixed number) to be told apart later.
void LibcAllocCounter_KeepCallers(bool on);
// Stops keeping callers and sorts the kept ones by the library they lie in. Call it while
// the libraries are loaded: the graphics driver goes away with the renderer.
void LibcAllocCounter_NameCallers();
// Prints how many of the kept allocations each library made, the most first, with the
// count divided by `frames`.
void LibcAllocCounter_PrintCallers(double frames);
