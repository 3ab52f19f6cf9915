// One copy per user, through an advisory lock on a file in a folder only the user can
// write. The kernel drops the lock when the process ends in any way, so a crashed or
// killed copy never blocks the next one, and the file is never removed (removing it
// would let two copies lock two different files).
#include "platform/desktop/single_instance.h"

#include <cerrno>
#include <cstdarg>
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

// What went wrong, place by place, for the one line the kit prints.
class Reasons {
public:
    Reasons(char* text, std::size_t size) : text_(text), size_(text != nullptr ? size : 0)
    {
        if (size_ > 0) {
            text_[0] = '\0';
        }
    }
    void Add(const char* format, ...)
    {
        if (used_ + 1 >= size_) {
            return;
        }
        if (used_ > 0) {
            Append("; ");
        }
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(text_ + used_, size_ - used_, format, args);
        va_end(args);
        Advance(n);
    }

private:
    void Append(const char* piece) { Advance(std::snprintf(text_ + used_, size_ - used_, "%s", piece)); }
    void Advance(int n)
    {
        if (n > 0) {
            used_ += static_cast<std::size_t>(n);
            used_ = used_ < size_ ? used_ : size_ - 1;
        }
    }
    char* text_;
    std::size_t size_;
    std::size_t used_ = 0;
};

// Why an open with O_NOFOLLOW failed: a link in the way reads as ELOOP or, for a folder,
// ENOTDIR; say which it was.
const char* NoFollowError(int at, const char* path, int error)
{
    struct stat info;
    if ((error == ELOOP || error == ENOTDIR) && fstatat(at, path, &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(info.st_mode)) {
        return "a symbolic link, not followed";
    }
    return std::strerror(error);
}

// A folder of ours that nobody else can enter is the only kind where another user cannot
// plant a link or hold the lock to keep the game from starting.
bool Private(int folder, const char* path, Reasons& reasons)
{
    struct stat info;
    if (fstat(folder, &info) != 0) {
        reasons.Add("%s: %s", path, std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        reasons.Add("%s: not a folder", path);
        return false;
    }
    if (info.st_uid != geteuid()) {
        reasons.Add("%s: owned by user %u, not by us (user %u)", path, unsigned(info.st_uid), unsigned(geteuid()));
        return false;
    }
    if ((info.st_mode & 077) != 0) {
        reasons.Add("%s: open to other users (mode %04o)", path, unsigned(info.st_mode & 07777));
        return false;
    }
    return true;
}

// Both folder finders put the folder's path in `where` (4096 bytes) on success.
constexpr std::size_t PathSize = 4096;

int RuntimeFolder(Reasons& reasons, char* where)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0') {
        reasons.Add("XDG_RUNTIME_DIR is not set");
        return -1;
    }
    if (runtime[0] != '/') {
        reasons.Add("XDG_RUNTIME_DIR=%s is not an absolute path", runtime);
        return -1;
    }
    const int folder = open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        reasons.Add("%s: %s", runtime, std::strerror(errno));
        return -1;
    }
    if (!Private(folder, runtime, reasons)) {
        close(folder);
        return -1;
    }
    std::snprintf(where, PathSize, "%s", runtime);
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
int CacheFolder(Reasons& reasons, char* where)
{
    char path[PathSize];
    const char* cache = std::getenv("XDG_CACHE_HOME");
    int length = 0;
    if (cache != nullptr && cache[0] == '/') {
        length = std::snprintf(path, sizeof path, "%s", cache);
    } else if (const char* home = HomeFolder()) {
        length = std::snprintf(path, sizeof path, "%s/.cache", home);
    } else {
        reasons.Add("no cache folder: neither XDG_CACHE_HOME nor HOME is set, and the user has no home");
        return -1;
    }
    if (length < 0 || static_cast<std::size_t>(length) + sizeof "/kelmo" > sizeof path) {
        reasons.Add("cache folder path too long");
        return -1;
    }
    if (mkdir(path, 0700) != 0 && errno != EEXIST) {
        reasons.Add("%s: %s", path, std::strerror(errno));
        return -1;
    }
    std::snprintf(path + length, sizeof path - static_cast<std::size_t>(length), "/kelmo");
    if (mkdir(path, 0700) != 0 && errno != EEXIST) {
        reasons.Add("%s: %s", path, std::strerror(errno));
        return -1;
    }
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        reasons.Add("%s: %s", path, NoFollowError(AT_FDCWD, path, errno));
        return -1;
    }
    struct stat info;
    if (fstat(folder, &info) != 0 || info.st_uid != geteuid()) {
        reasons.Add("%s: owned by user %u, not by us (user %u)", path, unsigned(info.st_uid), unsigned(geteuid()));
        close(folder);
        return -1;
    }
    if (fchmod(folder, 0700) != 0) {
        reasons.Add("%s: cannot make it private: %s", path, std::strerror(errno));
        close(folder);
        return -1;
    }
    std::snprintf(where, PathSize, "%s", path);
    return folder;
}

// The lock file in a private folder: a regular file of ours, never a link. O_NONBLOCK
// keeps a FIFO or a device put there from holding up the start.
int OpenLock(int folder, Reasons& reasons, const char* where)
{
    const int file = openat(folder, LockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (file < 0) {
        reasons.Add("%s/%s: %s", where, LockName, NoFollowError(folder, LockName, errno));
        return -1;
    }
    struct stat info;
    const char* problem = nullptr;
    if (fstat(file, &info) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        problem = "not a regular file";
    } else if (info.st_uid != geteuid()) {
        problem = "owned by another user";
    } else if ((info.st_mode & 077) != 0 && fchmod(file, 0600) != 0) {
        // Nobody else can reach it in a private folder; it only needs its mode put right.
        problem = "open to other users, and its mode cannot be changed";
    }
    if (problem != nullptr) {
        reasons.Add("%s/%s: %s", where, LockName, problem);
        close(file);
        return -1;
    }
    return file;
}

} // namespace

InstanceClaim SingleInstance_Acquire(char* why, std::size_t size)
{
    Reasons reasons(why, size);
    if (lockFile >= 0) {
        return InstanceClaim::Claimed;
    }
    char where[PathSize];
    int folder = RuntimeFolder(reasons, where);
    if (folder < 0) {
        folder = CacheFolder(reasons, where);
    }
    if (folder < 0) {
        return InstanceClaim::NoSafePlace;
    }
    const int file = OpenLock(folder, reasons, where);
    close(folder);
    if (file < 0) {
        return InstanceClaim::NoSafePlace;
    }
    int locked;
    do {
        locked = flock(file, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        close(file);
        if (error == EWOULDBLOCK) {
            return InstanceClaim::AlreadyRunning;
        }
        reasons.Add("%s/%s: cannot lock: %s", where, LockName, std::strerror(error));
        return InstanceClaim::NoSafePlace;
    }
    lockFile = file;
    return InstanceClaim::Claimed;
}

void SingleInstance_Release()
{
    if (lockFile >= 0) {
        close(lockFile);
    }
    lockFile = -1;
}
