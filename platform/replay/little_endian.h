#pragma once
// The replay file and the journal store their numbers least significant byte first, whatever
// the machine's own order, so a file made on one build reads the same on every other.
#include <cstdint>

inline std::uint64_t LittleEndian_Get(const std::uint8_t* at, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

inline void LittleEndian_Put(std::uint8_t* at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
