// A value from outside (an environment variable, a line of a file) as a message on stderr
// shows it: only its first bytes, so a huge value cannot flood the terminal, and no byte a
// terminal would act on.
#pragma once

#include <cstddef>

enum class ShownBytes {
    AsQuestionMarks, // a byte outside printable ASCII as '?'
    AsEscapes,       // a byte outside printable ASCII, and the backslash, as \xNN
};

// Writes at most `most` bytes of `from` (`length` bytes) to `out` (`size` bytes, always
// nul-ended), each shown as `style` says. Returns how many bytes of `from` it showed, so a
// caller can say that the value went on.
std::size_t ShownText_Put(char* out, std::size_t size, const char* from, std::size_t length, std::size_t most,
                          ShownBytes style);
