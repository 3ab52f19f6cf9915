// The pad script's line format: a decimal or 0x-hex pad state with optional spaces or tabs
// around it, an optional '#' comment, an optional CR before the line end; a line with no
// number is skipped. Read a byte at a time, so a line of any length costs no memory.
#pragma once

#include <cstddef>
#include <cstdint>

enum class PadLineResult { Frame, Skip, Bad };

class PadLine {
public:
    // Start of a line.
    void Reset();
    // One byte of the line, not the '\n' that ends it.
    void Feed(unsigned char byte);
    // The line has ended; `pad` is set for a Frame.
    PadLineResult Finish(int& pad) const;

private:
    enum class State { Lead, Zero, HexStart, Hex, Decimal, Trail, Comment, Bad };
    State state_ = State::Lead;
    bool number_ = false;
    bool carriageReturn_ = false;
    std::uint32_t value_ = 0;

    void Digit(unsigned digit, unsigned base);
};

// Parses a whole line held in memory (tests and the fuzz target).
PadLineResult PadLine_Parse(const char* text, std::size_t length, int& pad);

// A whole argument as a decimal or 0x-hex number from 0 to `limit`, nothing else around it.
bool PadLine_Number(const char* text, std::uint32_t limit, std::uint32_t& value);
