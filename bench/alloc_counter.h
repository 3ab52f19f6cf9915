// Counts heap allocations made through global operator new and, where installed, SDL's
// allocator, so a benchmark can report allocations per frame.
#pragma once

#include <cstdint>

std::uint64_t AllocCounter_Total();
