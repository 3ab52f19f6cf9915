/*
 * Formats error lines and judges file names by their text alone, without touching the disk. The
 * two name tests part the folder's files: a name with a leading dot is never listed, and only a
 * dotted name of an exact shape counts as temporary, which lets a cleanup delete it. The temporary
 * names are read backwards from their tail, one run of digits at a time.
 */
#include "platform/desktop/user_files.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void UserFiles_Say(UserFileError& error, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(error.text, sizeof error.text, format, args);
    va_end(args);
}

bool UserFiles_Listed(const char* name, const char* suffix)
{
    const std::size_t length = std::strlen(name);
    const std::size_t tail = std::strlen(suffix);
    return name[0] != '.' && length > tail && std::strcmp(name + length - tail, suffix) == 0;
}

namespace {

// The digits that end text[0, end): where they start, or `end` when there are none.
std::size_t DigitsBefore(const char* text, std::size_t end)
{
    std::size_t from = end;
    while (from > 0 && text[from - 1] >= '0' && text[from - 1] <= '9') {
        --from;
    }
    return from;
}

} // namespace

bool UserFiles_Temporary(const char* name)
{
    constexpr char Tail[] = ".tmp";
    constexpr char JournalTail[] = ".journal.tmp";
    const std::size_t length = std::strlen(name);
    if (name[0] != '.' || length < sizeof Tail + 4 || std::strcmp(name + length - (sizeof Tail - 1), Tail) != 0) {
        return false;
    }
    // ".STARTED-PROCESS.journal.tmp", STARTED maybe negative.
    if (length > sizeof JournalTail && std::strcmp(name + length - (sizeof JournalTail - 1), JournalTail) == 0) {
        const std::size_t end = length - (sizeof JournalTail - 1);
        const std::size_t process = DigitsBefore(name, end);
        if (process == end || process < 3 || name[process - 1] != '-') {
            return false;
        }
        std::size_t started = DigitsBefore(name, process - 1);
        if (started == process - 1) {
            return false;
        }
        // In ".-5-12.journal.tmp" the process starts at 4 and the digits of STARTED at 2; the
        // minus at 1 belongs to them, so the start moves to 1, right after the dot.
        if (started == 2 && name[1] == '-') {
            started = 1;
        }
        return started == 1;
    }
    // ".NAME.PROCESS.COUNT.tmp", NAME not empty.
    const std::size_t end = length - (sizeof Tail - 1);
    const std::size_t count = DigitsBefore(name, end);
    if (count == end || name[count - 1] != '.') {
        return false;
    }
    const std::size_t process = DigitsBefore(name, count - 1);
    // In ".a.12.3.tmp" the process starts at 3, the lowest place that leaves one character for
    // NAME between the two dots.
    return process != count - 1 && process >= 3 && name[process - 1] == '.';
}
