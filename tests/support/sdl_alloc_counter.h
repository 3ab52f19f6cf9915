// Counts the blocks SDL allocates (SDL and its image and font libraries allocate through
// SDL_malloc), and names what SDL drives the window with.
#pragma once

#include <cstdint>

// Puts counting functions in front of SDL's allocator. Call before any other SDL call: SDL
// frees with whatever allocator is set when it frees.
bool SdlAllocCounter_Install();
// SDL_malloc, SDL_calloc and SDL_realloc calls since the install.
std::uint64_t SdlAllocCounter_Total();
// While on, each allocation is kept (up to a fixed number) with its size and the place the
// caller last named with SdlAllocCounter_At; SdlAllocCounter_PrintKept lists them.
void SdlAllocCounter_Keep(bool on);
void SdlAllocCounter_At(long frame, const char* phase);
void SdlAllocCounter_PrintKept();
// "video driver / renderer", once the kit has started.
const char* SdlAllocCounter_Drivers();
