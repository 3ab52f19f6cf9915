/*
 * Defines malloc, calloc and realloc over glibc's __libc_ entry points, so each call is tallied by
 * Note and then forwarded unchanged. Note touches only atomics and a fixed array, because an
 * allocation there would re-enter malloc. While keeping is on it also stores return addresses,
 * which are later resolved into a table of libraries and printed, so the order is keep, name,
 * print.
 */
#include "bench/libc_alloc_counter.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> otherThreads{0};
// False in every new thread, so even the main thread's allocations count as another's until it
// marks itself.
thread_local bool onMainThread = false;

constexpr int CallerLimit = 1 << 16;
void* callers[CallerLimit];
std::atomic<int> callerCount{0};
std::atomic<bool> keepCallers{false};

// The kept callers, counted by library; names copied, as a library's own name goes when
// the library is unloaded.
struct Library {
    char name[64];
    int count;
};
constexpr int LibraryLimit = 64;
Library libraries[LibraryLimit];
int libraryCount = 0;

void Note(void* caller)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (!onMainThread)
        otherThreads.fetch_add(1, std::memory_order_relaxed);
    if (keepCallers.load(std::memory_order_relaxed)) {
        // The atomic increment gives each thread its own slot, so the array needs no lock. The
        // count runs on past the limit, so readers must clamp it.
        const int slot = callerCount.fetch_add(1, std::memory_order_relaxed);
        if (slot < CallerLimit)
            callers[slot] = caller;
    }
}

} // namespace

extern "C" void* malloc(std::size_t size) noexcept
{
    // Taken here because Note needs the address that called malloc, not one inside malloc.
    Note(__builtin_return_address(0));
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept
{
    Note(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) noexcept
{
    Note(__builtin_return_address(0));
    return __libc_realloc(block, size);
}

std::uint64_t LibcAllocCounter_Total()
{
    return allocations.load(std::memory_order_relaxed);
}

std::uint64_t LibcAllocCounter_OtherThreads()
{
    return otherThreads.load(std::memory_order_relaxed);
}

void LibcAllocCounter_MarkMainThread()
{
    onMainThread = true;
}

void LibcAllocCounter_KeepCallers(bool on)
{
    keepCallers.store(on, std::memory_order_relaxed);
}

void LibcAllocCounter_NameCallers()
{
    // Off first, so allocations made during the lookups below are not kept as well.
    LibcAllocCounter_KeepCallers(false);
    const int kept = std::min(callerCount.load(), CallerLimit);
    for (int i = 0; i < kept; ++i) {
        Dl_info info{};
        const char* name = "(not in a loaded library)";
        if (dladdr(callers[i], &info) != 0 && info.dli_fname != nullptr) {
            // "/usr/lib/libfoo.so" is listed as "libfoo.so".
            const char* slash = std::strrchr(info.dli_fname, '/');
            name = slash != nullptr ? slash + 1 : info.dli_fname;
        }
        int at = 0;
        while (at < libraryCount && std::strcmp(libraries[at].name, name) != 0)
            ++at;
        if (at == libraryCount) {
            // With the table full, callers from a further library are left out of the counts.
            if (libraryCount == LibraryLimit)
                continue;
            std::snprintf(libraries[at].name, sizeof libraries[at].name, "%s", name);
            libraries[at].count = 0;
            ++libraryCount;
        }
        ++libraries[at].count;
    }
    std::sort(libraries, libraries + libraryCount, [](const Library& a, const Library& b) { return a.count > b.count; });
}

void LibcAllocCounter_PrintCallers(double frames)
{
    for (int i = 0; i < libraryCount; ++i)
        std::printf("  %-28s %8d  %8.3f a frame\n", libraries[i].name, libraries[i].count,
            frames > 0 ? libraries[i].count / frames : 0.0);
    // Exactly 65536 kept calls fill the array without loss; one more brings this line.
    if (callerCount.load() > CallerLimit)
        std::printf("  (only the first %d allocations were kept)\n", CallerLimit);
}
