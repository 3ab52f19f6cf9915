// Counts the blocks SDL allocates (SDL and its image and font libraries allocate through
// SDL_malloc). The kit's tests assert on the count; bench/window_allocs.cpp reports it.
#pragma once

#include <cstddef>
#include <cstdint>

// Puts counting functions in front of SDL's allocator, and starts the count and the largest
// block afresh. Wrapping the functions in place is safe at any time: blocks still go to the
// same allocator, whichever function asked for them. To count everything SDL allocates,
// install before any other SDL call. False when SDL refuses.
bool SdlAllocCounter_Install();
// Puts SDL's own allocator functions back.
void SdlAllocCounter_Uninstall();
// SDL_malloc, SDL_calloc and SDL_realloc calls since the install.
std::uint64_t SdlAllocCounter_Total();
// The largest block asked for since the install.
std::size_t SdlAllocCounter_Largest();
// While on, each allocation is kept (up to a fixed number) with its size and the place the
// caller last named with SdlAllocCounter_At; SdlAllocCounter_PrintKept lists them.
void SdlAllocCounter_Keep(bool on);
void SdlAllocCounter_At(long frame, const char* phase);
void SdlAllocCounter_PrintKept();
