/*
 * Copies the start of a byte string into a fixed buffer in printable form, stopping early rather
 * than splitting an escape or losing the closing nul.
 */
#include "platform/common/shown_text.h"

#include <cstdio>

std::size_t ShownText_Put(char* out, std::size_t size, const char* from, std::size_t length, std::size_t most,
                          ShownBytes style)
{
    if (size == 0) {
        return 0;
    }
    std::size_t at = 0;
    std::size_t shown = 0;
    for (; shown < length && shown < most; ++shown) {
        const unsigned char c = static_cast<unsigned char>(from[shown]);
        const bool plain = c >= 0x20 && c < 0x7f && !(style == ShownBytes::AsEscapes && c == '\\');
        const std::size_t needs = plain || style == ShownBytes::AsQuestionMarks ? 1 : 4;
        // `>=` keeps a byte for the nul: an escape needs four free places plus one, so a buffer of
        // 4 shows none.
        if (at + needs >= size) {
            break;
        }
        if (plain) {
            out[at++] = static_cast<char>(c);
        } else if (style == ShownBytes::AsQuestionMarks) {
            out[at++] = '?';
        } else {
            std::snprintf(out + at, size - at, "\\x%02x", c);
            at += 4;
        }
    }
    out[at] = '\0';
    return shown;
}
