// An outside value shown in a message: cut where asked, never past the buffer, and no byte
// a terminal would act on.
#include "platform/common/shown_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ShownCase {
    const char* name;
    // Held as a std::string and passed with its length, so a value may carry a zero byte in the
    // middle, as the nine-byte control row does.
    std::string value;
    std::size_t most;
    // Kept under 64: the test reads out[size] as a guard byte, which has to lie inside its own
    // array.
    std::size_t size;
    ShownBytes style;
    const char* shown;
    // Counts bytes taken from the value, not characters written: the backslash row takes 4 bytes
    // and writes 13 characters.
    std::size_t count; // bytes of the value shown
};

class ShownText : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownText, ShowsThePrintableStartOfAValue)
{
    const ShownCase& c = GetParam();
    char out[64];
    std::memset(out, 'X', sizeof out);
    ASSERT_LT(c.size, sizeof out);
    EXPECT_EQ(ShownText_Put(out, c.size, c.value.data(), c.value.size(), c.most, c.style), c.count);
    EXPECT_STREQ(out, c.shown);
    EXPECT_EQ(out[c.size], 'X') << "wrote past the buffer";
}

// The size includes the terminator. Size 6 leaves five characters: "ab" fits, but a four-character
// escape would make six, so it is dropped whole and the count stays 2.
INSTANTIATE_TEST_SUITE_P(Cases, ShownText, testing::Values(
    ShownCase{"Plain", "whole", 32, 33, ShownBytes::AsQuestionMarks, "whole", 5},
    ShownCase{"CutAtMost", "abcdefgh", 3, 33, ShownBytes::AsQuestionMarks, "abc", 3},
    ShownCase{"CutByTheBuffer", "abcdefgh", 32, 4, ShownBytes::AsQuestionMarks, "abc", 3},
    ShownCase{"ControlBytesAsQuestionMarks", std::string("a\033[2J\n\0b\x80", 9), 32, 33, ShownBytes::AsQuestionMarks,
              "a?[2J??b?", 9},
    ShownCase{"ControlBytesAndBackslashAsEscapes", std::string("a\\\t\x7f", 4), 32, 33, ShownBytes::AsEscapes,
              "a\\x5c\\x09\\x7f", 4},
    ShownCase{"AnEscapeThatDoesNotFitIsLeftOut", "ab\t", 32, 6, ShownBytes::AsEscapes, "ab", 2},
    ShownCase{"Empty", "", 32, 1, ShownBytes::AsEscapes, "", 0}),
    [](const testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

TEST(ShownTextBuffer, AnEmptyBufferIsLeftAlone)
{
    // With size 0 there is no room even for a terminator, so the byte must keep its 'X'.
    char out = 'X';
    EXPECT_EQ(ShownText_Put(&out, 0, "abc", 3, 32, ShownBytes::AsQuestionMarks), 0u);
    EXPECT_EQ(out, 'X');
}

} // namespace
