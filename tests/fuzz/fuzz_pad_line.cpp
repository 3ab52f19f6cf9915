// libFuzzer target: kelmo-replay's pad line parser against a plain second reading of the
// same format. The input is one line (without its line end), fed a byte at a time as the
// tool does and also whole; every reading must agree.
#include "kelmo-replay/pad_line.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The format, read the obvious way: drop one CR at the end, cut at '#', trim spaces and
// tabs, and what is left must be empty or a whole number in range.
PadLineResult Reference(std::string line, int& pad)
{
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) {
        line.erase(hash);
    }
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return PadLineResult::Skip;
    }
    const std::string number = line.substr(first, line.find_last_not_of(" \t") - first + 1);
    const bool hex = number.size() > 1 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
    const std::string digits = hex ? number.substr(2) : number;
    const std::string allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos) {
        return PadLineResult::Bad;
    }
    unsigned long long value = 0;
    for (char c : digits) {
        const unsigned digit = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x7fffffff) {
            return PadLineResult::Bad;
        }
    }
    pad = static_cast<int>(value);
    return PadLineResult::Frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (line.find('\n') != std::string::npos) {
        return 0; // the tool splits lines there; the parser never sees it
    }
    int whole = -1;
    const PadLineResult parsed = PadLine_Parse(line.data(), line.size(), whole);
    PadLine stream;
    for (unsigned char c : line) {
        stream.Feed(c);
    }
    int streamed = -1;
    const PadLineResult fed = stream.Finish(streamed);
    int expected = -1;
    const PadLineResult reference = Reference(line, expected);
    if (parsed != reference || fed != reference
        || (reference == PadLineResult::Frame && (whole != expected || streamed != expected))) {
        std::fprintf(stderr, "parser %d (%d), fed %d (%d), reference %d (%d)\n", int(parsed), whole, int(fed), streamed,
                     int(reference), expected);
        std::abort();
    }
    return 0;
}
