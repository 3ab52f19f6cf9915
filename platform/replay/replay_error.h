// The one line a bad replay gets: what failed and where. Replays come from strangers, so
// every refusal says enough to tell a cut-short download from a file of another game.
#pragma once

#include <cstdint>

struct ReplayError {
    char text[160] = "";
};

// Sets the line, printf-style, cut to fit.
void ReplayError_Set(ReplayError& error, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// A count written with a comma between thousands ("2,160,000"), for the error lines.
struct ReplayCount {
    char text[32];
};
ReplayCount ReplayError_Count(std::uint64_t value);
