/*
 * Reads one script line as a small state machine that keeps only a state, two flags and a running
 * value. Feed moves the state on with each byte, Digit grows the value, and Finish gives the
 * verdict without changing anything, so Reset has to come before the next line. PadLine_Number
 * shares just the digit decoding and works on a whole zero-terminated string.
 */
#include "kelmo-replay/pad_line.h"

namespace {

// The pad state is an int; nothing wider is a pad state.
constexpr std::uint32_t MaxPad = 0x7fffffff;

int DigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

void PadLine::Reset()
{
    *this = PadLine{};
}

void PadLine::Digit(unsigned digit, unsigned base)
{
    // Tested before the multiplication, so the product cannot wrap. In decimal, 214748364 followed
    // by 7 passes and gives 2147483647; followed by 8 the bound is 214748363, and the line turns
    // Bad.
    if (value_ > (MaxPad - digit) / base) {
        state_ = State::Bad;
        return;
    }
    value_ = value_ * base + digit;
}

void PadLine::Feed(unsigned char c)
{
    if (state_ == State::Comment || state_ == State::Bad) {
        return;
    }
    // A CR is only allowed as the last byte before the line end.
    if (carriageReturn_) {
        state_ = State::Bad;
        return;
    }
    if (c == '\r') {
        carriageReturn_ = true;
        return;
    }
    const bool space = c == ' ' || c == '\t';
    // A comment may follow a number directly, so "12#a" is 12. Right after "0x" the '#' goes on to
    // the switch instead and makes the line Bad, since a hex digit is still owed.
    if (c == '#' && state_ != State::HexStart) {
        state_ = State::Comment;
        return;
    }
    const int digit = DigitValue(c);
    switch (state_) {
    case State::Lead:
        if (space) {
            return;
        }
        if (digit < 0 || digit > 9) {
            state_ = State::Bad;
            return;
        }
        number_ = true;
        value_ = static_cast<std::uint32_t>(digit);
        state_ = digit == 0 ? State::Zero : State::Decimal;
        return;
    case State::Zero:
        if (c == 'x' || c == 'X') {
            state_ = State::HexStart;
            return;
        }
        // The same byte is fed again under the decimal rules, one call deep. A leading zero does
        // not mean octal: "010" is 10.
        state_ = State::Decimal;
        Feed(c);
        return;
    case State::Decimal:
        if (space) {
            state_ = State::Trail;
        } else if (digit >= 0 && digit <= 9) {
            Digit(static_cast<unsigned>(digit), 10);
        } else {
            state_ = State::Bad;
        }
        return;
    case State::HexStart:
    case State::Hex:
        if (space && state_ == State::Hex) {
            state_ = State::Trail;
        } else if (digit >= 0) {
            state_ = State::Hex;
            Digit(static_cast<unsigned>(digit), 16);
        } else {
            state_ = State::Bad;
        }
        return;
    case State::Trail:
        if (!space) {
            state_ = State::Bad;
        }
        return;
    case State::Comment:
    case State::Bad:
        return;
    }
}

PadLineResult PadLine::Finish(int& pad) const
{
    // "0x" without a digit is Bad, while "0" alone ends in Zero and is a Frame of 0. `pad` is
    // written only for a Frame.
    if (state_ == State::Bad || state_ == State::HexStart) {
        return PadLineResult::Bad;
    }
    if (!number_) {
        return PadLineResult::Skip;
    }
    pad = static_cast<int>(value_);
    return PadLineResult::Frame;
}

PadLineResult PadLine_Parse(const char* text, std::size_t length, int& pad)
{
    PadLine line;
    for (std::size_t i = 0; i < length; ++i) {
        line.Feed(static_cast<unsigned char>(text[i]));
    }
    return line.Finish(pad);
}

bool PadLine_Number(const char* text, std::uint32_t limit, std::uint32_t& value)
{
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* p = hex ? text + 2 : text;
    const unsigned base = hex ? 16 : 10;
    if (*p == '\0') {
        return false;
    }
    std::uint32_t result = 0;
    for (; *p != '\0'; ++p) {
        // Letters decode to 10 to 15 whatever the base, so the comparison with `base` is what
        // refuses "12a" as a decimal.
        const int digit = DigitValue(static_cast<unsigned char>(*p));
        if (digit < 0 || static_cast<unsigned>(digit) >= base
            || result > (limit - static_cast<unsigned>(digit)) / base) {
            return false;
        }
        result = result * base + static_cast<unsigned>(digit);
    }
    // Written only once the whole string has been read; on failure the caller's value is
    // untouched.
    value = result;
    return true;
}
