/*
 * Stands between SDL and its allocator: each wrapper passes the request to Count, then forwards it
 * to the function saved by Install. The totals are atomics because SDL may allocate from several
 * threads. While keeping is on, Count also files the request in a fixed table under the frame and
 * phase last set.
 */
#include "harness/sdl_alloc_counter.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<std::uint64_t> allocations{0};
std::atomic<size_t> largest{0};
SDL_malloc_func originalMalloc = nullptr;
SDL_calloc_func originalCalloc = nullptr;
SDL_realloc_func originalRealloc = nullptr;
SDL_free_func originalFree = nullptr;

struct Kept {
    long frame;
    // Only the pointer is kept, so the phase text must outlive the call to PrintKept.
    const char* phase;
    const char* call;
    size_t size;
};
constexpr int KeptLimit = 64;
Kept kept[KeptLimit];
std::atomic<int> keptCount{0};
std::atomic<bool> keeping{false};
long atFrame = 0;
const char* atPhase = "";

void Count(const char* call, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    size_t seen = largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
    // has stored one at least as large.
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    if (keeping.load(std::memory_order_relaxed)) {
        // The count runs on past the table: 70 requests fill 64 slots and PrintKept reports 6
        // more.
        const int slot = keptCount.fetch_add(1, std::memory_order_relaxed);
        if (slot < KeptLimit)
            kept[slot] = {atFrame, atPhase, call, size};
    }
}

void* CountMalloc(size_t size)
{
    Count("SDL_malloc", size);
    return originalMalloc(size);
}

void* CountCalloc(size_t count, size_t size)
{
    Count("SDL_calloc", count * size);
    return originalCalloc(count, size);
}

void* CountRealloc(void* block, size_t size)
{
    Count(block != nullptr ? "SDL_realloc" : "SDL_realloc(NULL)", size);
    return originalRealloc(block, size);
}

} // namespace

bool SdlAllocCounter_Install()
{
    // Must run before the swap and not while already installed, or the counting functions would be
    // saved as the originals and call themselves.
    SDL_GetMemoryFunctions(&originalMalloc, &originalCalloc, &originalRealloc, &originalFree);
    allocations.store(0);
    largest.store(0);
    return SDL_SetMemoryFunctions(CountMalloc, CountCalloc, CountRealloc, originalFree) == 0;
}

void SdlAllocCounter_Uninstall()
{
    SDL_SetMemoryFunctions(originalMalloc, originalCalloc, originalRealloc, originalFree);
}

std::uint64_t SdlAllocCounter_Total()
{
    return allocations.load(std::memory_order_relaxed);
}

size_t SdlAllocCounter_Largest()
{
    return largest.load(std::memory_order_relaxed);
}

void SdlAllocCounter_Keep(bool on)
{
    keeping.store(on, std::memory_order_relaxed);
}

void SdlAllocCounter_At(long frame, const char* phase)
{
    atFrame = frame;
    atPhase = phase;
}

void SdlAllocCounter_PrintKept()
{
    const int count = keptCount.load();
    for (int i = 0; i < count && i < KeptLimit; ++i)
        std::printf("  frame %6ld  %-24s %-18s %8zu bytes\n", kept[i].frame, kept[i].phase, kept[i].call, kept[i].size);
    if (count > KeptLimit)
        std::printf("  (and %d more)\n", count - KeptLimit);
}
