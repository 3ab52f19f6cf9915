// One copy per user, through an advisory lock on a file in a folder only the user can
// write. The kernel drops the lock when the process ends in any way, so a crashed or
// killed copy never blocks the next one, and the file is never removed (removing it
// would let two copies lock two different files).
#include "platform/single_instance.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char LockName[] = "kelmo.lock";

int lockFile = -1;

// True for a folder of ours that nobody else can enter: the only kind where another
// user cannot plant a link or hold the lock to keep the game from starting.
bool Private(int folder)
{
    struct stat info;
    return fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid()
        && (info.st_mode & 077) == 0;
}

int OpenFolder(const char* path)
{
    return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return -1;
    }
    const int folder = OpenFolder(runtime);
    if (folder >= 0 && !Private(folder)) {
        close(folder);
        return -1;
    }
    return folder;
}

const char* HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* user = getpwuid(geteuid());
    return user != nullptr ? user->pw_dir : nullptr;
}

// Without a runtime folder: a folder of our own in the user's cache folder, made
// private if it is ours but open to others.
int CacheFolder()
{
    char path[4096];
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') {
        std::snprintf(path, sizeof path, "%s", cache);
    } else if (const char* home = HomeFolder()) {
        std::snprintf(path, sizeof path, "%s/.cache", home);
    } else {
        return -1;
    }
    mkdir(path, 0700);
    const size_t length = std::strlen(path);
    std::snprintf(path + length, sizeof path - length, "/kelmo");
    mkdir(path, 0700);
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return -1;
    }
    struct stat info;
    if (fstat(folder, &info) != 0 || info.st_uid != geteuid() || (fchmod(folder, 0700) != 0)) {
        close(folder);
        return -1;
    }
    return folder;
}

} // namespace

bool SingleInstance_Acquire()
{
    if (lockFile >= 0) {
        return true;
    }
    int folder = RuntimeFolder();
    if (folder < 0) {
        folder = CacheFolder();
    }
    if (folder < 0) {
        return false;
    }
    const int file = openat(folder, LockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    close(folder);
    if (file < 0) {
        return false;
    }
    struct stat info;
    const bool ours = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()
        && (info.st_mode & 077) == 0;
    int locked = -1;
    if (ours) {
        do {
            locked = flock(file, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
    }
    if (locked != 0) {
        close(file);
        return false;
    }
    lockFile = file;
    return true;
}

void SingleInstance_Release()
{
    if (lockFile >= 0) {
        close(lockFile);
    }
    lockFile = -1;
}
