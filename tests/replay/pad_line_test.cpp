// kelmo-replay's pad script lines: what is a frame, what is skipped, what ends the run.
#include "kelmo-replay/pad_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the good table. The pad value is compared for Frame rows; in Skip rows the 0 is a
// filler.
struct Line {
    std::string text;
    PadLineResult result;
    int pad;
};

// sizeof - 1 keeps the NUL bytes inside a literal.
#define BYTES(literal) std::string(literal, sizeof literal - 1)

// The rows cover decimal and hex, leading zeros, blanks around the number, comments, and one
// carriage return at the end of the line. The largest pad is 2147483647, the top of a 32-bit
// signed int.
TEST(PadLine, GoodLines)
{
    const Line lines[] = {
        {"0", PadLineResult::Frame, 0},
        {"16", PadLineResult::Frame, 16},
        {"0x10", PadLineResult::Frame, 16},
        {"0X1f", PadLineResult::Frame, 31},
        {"007", PadLineResult::Frame, 7},
        {"0x0", PadLineResult::Frame, 0},
        {" \t 5 \t ", PadLineResult::Frame, 5},
        {"5# comment", PadLineResult::Frame, 5},
        {"0x20 # B held", PadLineResult::Frame, 32},
        {"0#", PadLineResult::Frame, 0},
        {"4\r", PadLineResult::Frame, 4},
        {"4 # comment\r", PadLineResult::Frame, 4},
        {"4 # anything \v\f\r\x01 goes in a comment", PadLineResult::Frame, 4},
        {BYTES("4 # a NUL \0 in a comment"), PadLineResult::Frame, 4},
        {"2147483647", PadLineResult::Frame, 2147483647},
        {"0x7fffffff", PadLineResult::Frame, 2147483647},
        {"0x00000000000000000001", PadLineResult::Frame, 1},
        {"", PadLineResult::Skip, 0},
        {"\r", PadLineResult::Skip, 0},
        {" \t ", PadLineResult::Skip, 0},
        {"# only a comment", PadLineResult::Skip, 0},
        {"  # indented comment\r", PadLineResult::Skip, 0},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        // No row expects -1, so a parser that answers Frame without storing a pad fails the
        // comparison below.
        int pad = -1;
        EXPECT_EQ(PadLine_Parse(line.text.data(), line.text.size(), pad), line.result);
        if (line.result == PadLineResult::Frame) {
            EXPECT_EQ(pad, line.pad);
        }
    }
}

TEST(PadLine, BadLines)
{
    // The no-break space rows split their literal: written as one, "\xa05" would take the 5 into
    // the hex escape. 2147483648 and 0x80000000 are the same number, one past the largest pad.
    const std::string bad[] = {
        BYTES("16\0junk"), BYTES("\0"), "0x 5", "0x\t5", "0x+5", "0x-5", "0x0x10", "0x", "0x#5", "\v5", "\f5", "5\v",
        "+5", "-5", "5 6", "5x", "1e3", "0b101", "five", "0xg", "5\r\r", "5\r ", "\r5", "5\r#", "2147483648",
        "0x80000000", "99999999999999999999", "0xffffffffff", "\xc2\xa0" "5", "5\xc2\xa0",
    };
    for (const std::string& text : bad) {
        // PrintToString escapes control characters and NUL bytes, which would otherwise garble the
        // trace.
        SCOPED_TRACE(testing::PrintToString(text));
        int pad = -1;
        EXPECT_EQ(PadLine_Parse(text.data(), text.size(), pad), PadLineResult::Bad);
    }
}

TEST(PadLine, LongLinesCostNothing)
{
    std::string spaces = "7" + std::string(1 << 20, ' ');
    int pad = 0;
    EXPECT_EQ(PadLine_Parse(spaces.data(), spaces.size(), pad), PadLineResult::Frame);
    EXPECT_EQ(pad, 7);
    // Leading zeros must not count towards a limit on digits: over a million of them before a 9
    // still give 9.
    std::string zeros = std::string(1 << 20, '0') + "9";
    EXPECT_EQ(PadLine_Parse(zeros.data(), zeros.size(), pad), PadLineResult::Frame);
    EXPECT_EQ(pad, 9);
    // The value is far out of range, and has to be refused rather than wrap round to some pad.
    std::string digits(1 << 20, '9');
    EXPECT_EQ(PadLine_Parse(digits.data(), digits.size(), pad), PadLineResult::Bad);
}

TEST(PadLine, Numbers)
{
    std::uint32_t value = 0;
    EXPECT_TRUE(PadLine_Number("4294967295", 0xffffffffu, value));
    EXPECT_EQ(value, 4294967295u);
    EXPECT_TRUE(PadLine_Number("0xff", 255, value));
    EXPECT_EQ(value, 255u);
    for (const char* bad : {"", "0x", "4294967296", "256x", "-1", "+1", " 1", "1 ", "0x100"}) {
        SCOPED_TRACE(bad);
        // 0x100 is 256, one past the limit of 255 it is tried with. The others get the full 32-bit
        // limit, so 4294967296 fails by one and the rest fail for their form. Blanks, which a pad
        // line allows, are refused here.
        EXPECT_FALSE(PadLine_Number(bad, std::string(bad) == "0x100" ? 255u : 0xffffffffu, value));
    }
}

} // namespace
