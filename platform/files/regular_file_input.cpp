/*
 * Gathers standard input in chunks of 65536 bytes, testing the limit before each append, so
 * `contents` never grows past it.
 */
#include "platform/files/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

bool RegularFile_ReadInput(std::size_t limit, std::vector<unsigned char>& contents, const char** why)
{
    contents.clear();
#if defined(_WIN32)
    // A replay file is bytes: no line ends turned round, no Ctrl-Z taken for the end.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    unsigned char chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
        if (contents.size() + got > limit) {
            contents.clear();
            if (why != nullptr) {
                *why = RegularFile_TooLarge;
            }
            return false;
        }
        contents.insert(contents.end(), chunk, chunk + got);
        // fread comes back short only at the end of the input or on an error, so a short chunk
        // ends the loop and ferror below tells which it was.
        if (got < sizeof chunk) {
            break;
        }
    }
    if (std::ferror(stdin)) {
        contents.clear();
        if (why != nullptr) {
            *why = std::strerror(errno);
        }
        return false;
    }
    return true;
}
