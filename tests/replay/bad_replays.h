// Replay files that must be refused, each made from a good one by one fault, with the line
// the refusal must give. The codec's tests read them from memory, kelmo-replay's from
// files (write_bad_replays.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BadReplay {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string message;
};

// `good` is a valid replay of fewer than 1,000 bytes made under `rules`, the version the
// reader plays.
std::vector<BadReplay> BadReplays_Make(const std::vector<std::uint8_t>& good, std::uint32_t rules);

// Sets a little-endian field and puts the checksum right again, so that only the field is wrong.
void BadReplays_SetField(std::vector<std::uint8_t>& bytes, int offset, int size, std::uint64_t value);
