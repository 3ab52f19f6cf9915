#include "platform/files/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads until `size` bytes are in or the file ends; a file that shrank meanwhile gives
// what it has left.
bool ReadAll(int file, std::vector<unsigned char>& contents, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(file, contents.data() + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    contents.resize(done);
    // One more byte means the file grew past what its size said: refuse rather than guess.
    unsigned char extra;
    ssize_t more;
    do {
        more = read(file, &extra, 1);
    } while (more < 0 && errno == EINTR);
    if (more > 0) {
        errno = 0;
    }
    return more == 0;
}

} // namespace

bool RegularFile_Read(const char* path, std::size_t limit, std::vector<unsigned char>& contents, const char** why)
{
    const char* unused;
    const char*& reason = why != nullptr ? *why : unused;
    contents.clear();
    // O_NONBLOCK: opening a FIFO with no writer returns at once instead of waiting for one;
    // the type is then checked on what was opened, so nothing can be swapped in between.
    const int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = fstat(file, &info) == 0;
    if (!ok) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file";
        ok = false;
    } else if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > limit) {
        reason = RegularFile_TooLarge;
        ok = false;
    } else {
        contents.resize(static_cast<std::size_t>(info.st_size));
        ok = ReadAll(file, contents, contents.size());
        if (!ok) {
            reason = errno != 0 ? std::strerror(errno) : "it grew while it was read";
        }
    }
    close(file);
    if (!ok) {
        contents.clear();
        contents.shrink_to_fit();
    }
    return ok;
}
