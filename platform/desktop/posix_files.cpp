/*
 * Calls on files in a folder the caller has already opened, plus a lock and a whole read on an
 * open file. They share no state and neither open nor close a descriptor. Names are taken as they
 * stand: a symbolic link counts as itself, not as its target.
 */
#include "platform/desktop/posix_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char* PosixFiles_NoFollowError(int folder, const char* name, int error)
{
    struct stat info;
    // ENOTDIR also comes from a plain file where a folder was wanted, so the name itself is looked
    // at before a link is blamed.
    if ((error == ELOOP || error == ENOTDIR || error == EMLINK) && fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(info.st_mode)) {
        return "a symbolic link, not followed";
    }
    return std::strerror(error);
}

int PosixFiles_RenameNoReplace(int folder, const char* from, const char* to)
{
#if defined(RENAME_NOREPLACE)
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These three mean the flag is not supported here, so the link below is tried; any other
    // error, EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
#endif
    // Making a link fails when the name is taken, so nothing is replaced; for a moment the file
    // has both names.
    if (linkat(folder, from, folder, to, 0) == 0) {
        unlinkat(folder, from, 0);
        return 0;
    }
    if (errno == EEXIST) {
        return -1;
    }
    struct stat info;
    if (fstatat(folder, to, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(folder, from, folder, to);
}

bool PosixFiles_ReadRegular(int file, std::size_t limit, std::vector<unsigned char>& bytes, const char*& problem)
{
    bytes.clear();
    struct stat info;
    if (fstat(file, &info) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = "not a regular file";
        return false;
    }
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > limit) {
        problem = "too large";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The explicit offset ignores the descriptor's own position. After 4 of 10 bytes, the next
        // call asks for 6 at offset 4.
        const ssize_t got = pread(file, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            problem = std::strerror(errno);
            bytes.clear();
            return false;
        }
        // The file shrank after its size was taken: the resize below keeps only what was read.
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return true;
}

bool PosixFiles_Hold(int file)
{
    int locked;
    do {
        locked = flock(file, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    return locked == 0;
}
