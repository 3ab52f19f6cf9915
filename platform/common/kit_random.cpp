#include "platform/kit.h"

#include <random>

namespace {
std::mt19937 randomSource;
}

void Kit_SeedRandom(std::uint32_t seed)
{
    randomSource.seed(seed);
}

int Kit_Random(int max)
{
    // Scaling the 32-bit draw keeps every value equally likely to within 2^-32 and never
    // needs a second draw, so a seed always deals the same blocks.
    const std::uint64_t draw = randomSource();
    return static_cast<int>((draw * (static_cast<std::uint64_t>(max) + 1)) >> 32);
}
