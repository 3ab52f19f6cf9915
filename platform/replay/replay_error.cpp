/*
 * Formats error lines and comma-grouped counts into fixed arrays inside the structs that callers
 * hold.
 */
#include "platform/replay/replay_error.h"

#include <cstdarg>
#include <cstdio>

void ReplayError_Set(ReplayError& error, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(error.text, sizeof error.text, format, args);
    va_end(args);
}

ReplayCount ReplayError_Count(std::uint64_t value)
{
    char digits[24];
    int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    ReplayCount count{};
    int out = 0;
    for (int i = 0; i < length; ++i) {
        // For 1234567 commas go before the digits at 1 and 4, where 6 and 3 digits remain.
        if (i > 0 && (length - i) % 3 == 0)
            count.text[out++] = ',';
        count.text[out++] = digits[i];
    }
    count.text[out] = '\0';
    return count;
}
