// The player's files on a POSIX system: every file is reached through the game's open
// folder (openat and its kin), never through a path that could be swapped on the way.
#include "platform/desktop/user_files.h"

#include "platform/desktop/posix_files.h"
#include "platform/desktop/test_stop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr std::size_t PathSize = sizeof(UserFolder::path);

const char* HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* user = getpwuid(geteuid());
    return user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/' ? user->pw_dir : nullptr;
}

// The user's data or settings folder: the XDG variable when it holds an absolute path (the
// rules for those variables say to ignore any other), else its default under the home.
bool BaseFolder(UserPlace place, char* path, UserFileError& error)
{
    const char* variable = place == UserPlace::Data ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME";
    const char* fallback = place == UserPlace::Data ? ".local/share" : ".config";
    const char* value = std::getenv(variable);
    int length;
    if (value != nullptr && value[0] == '/') {
        length = std::snprintf(path, PathSize, "%s", value);
    } else if (const char* home = HomeFolder()) {
        length = std::snprintf(path, PathSize, "%s/%s", home, fallback);
    } else {
        UserFiles_Say(error, "no folder for the game's files: %s is not set and the user has no home folder", variable);
        return false;
    }
    if (length < 0 || static_cast<std::size_t>(length) + 32 >= PathSize) {
        UserFiles_Say(error, "%s: path too long", variable);
        return false;
    }
    return true;
}

// Makes every missing folder along `path`, private to the user as the XDG rules ask. The
// folders above the game's own are the user's to choose: links among them are followed.
bool MakeAlong(char* path, UserFileError& error)
{
    for (char* p = path + 1;; ++p) {
        if (*p != '/' && *p != '\0') {
            continue;
        }
        const char end = *p;
        if (p[-1] != '/') {
            *p = '\0';
            const bool made = mkdir(path, 0700) == 0 || errno == EEXIST;
            if (!made) {
                UserFiles_Say(error, "%s: cannot make the folder: %s", path, std::strerror(errno));
            }
            *p = end;
            if (!made) {
                return false;
            }
        }
        if (end == '\0') {
            return true;
        }
    }
}

// The game's own folder `name` inside `parent`, made where missing: never a link, ours
// alone to write. A folder of ours that others may write is made safe; one of another
// user is refused (they could plant a link in it, or take our files away).
int OwnFolder(int parent, const char* name, const char* path, UserFileError& error)
{
    if (mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
        UserFiles_Say(error, "%s: cannot make the folder: %s", path, std::strerror(errno));
        return -1;
    }
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        UserFiles_Say(error, "%s: %s", path, PosixFiles_NoFollowError(parent, name, errno));
        return -1;
    }
    struct stat info;
    if (fstat(folder, &info) != 0) {
        UserFiles_Say(error, "%s: %s", path, std::strerror(errno));
    } else if (info.st_uid != geteuid()) {
        UserFiles_Say(error, "%s: owned by user %u, not by us (user %u)", path, unsigned(info.st_uid),
                      unsigned(geteuid()));
    } else if ((info.st_mode & 022) != 0 && fchmod(folder, info.st_mode & 0755) != 0) {
        UserFiles_Say(error, "%s: open to other users' writes, and its mode cannot be changed: %s", path,
                      std::strerror(errno));
    } else {
        return folder;
    }
    close(folder);
    return -1;
}

bool WriteAll(int file, const void* bytes, std::size_t size)
{
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t done = write(file, at, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            if (done == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        at += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace

bool UserFiles_Open(UserFolder& folder, UserPlace place, const char* sub, UserFileError& error)
{
    UserFiles_Close(folder);
    char path[PathSize];
    if (!BaseFolder(place, path, error) || !MakeAlong(path, error)) {
        return false;
    }
    const int base = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) {
        UserFiles_Say(error, "%s: %s", path, std::strerror(errno));
        return false;
    }
    std::size_t length = std::strlen(path);
    std::snprintf(path + length, PathSize - length, "/kelmo");
    int game = OwnFolder(base, "kelmo", path, error);
    close(base);
    if (game < 0) {
        return false;
    }
    if (sub != nullptr) {
        length = std::strlen(path);
        if (std::snprintf(path + length, PathSize - length, "/%s", sub) >= static_cast<int>(PathSize - length)) {
            UserFiles_Say(error, "%s: path too long", path);
            close(game);
            return false;
        }
        const int inner = OwnFolder(game, sub, path, error);
        close(game);
        if (inner < 0) {
            return false;
        }
        game = inner;
    }
    folder.handle = game;
    std::snprintf(folder.path, sizeof folder.path, "%s", path);
    return true;
}

void UserFiles_Close(UserFolder& folder)
{
    if (folder.handle >= 0) {
        close(folder.handle);
    }
    folder.handle = -1;
}

UserWrite UserFiles_Write(const UserFolder& folder, const char* name, const void* bytes, std::size_t size,
                          bool replace, UserFileError& error)
{
    static unsigned written = 0;
    char temporary[256];
    std::snprintf(temporary, sizeof temporary, ".%.200s.%ld.%u.tmp", name, static_cast<long>(getpid()), written++);
    const int file = openat(folder.handle, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
        UserFiles_Say(error, "%s: cannot write in the folder: %s", folder.path, std::strerror(errno));
        return UserWrite::Failed;
    }
    // Held while it is written and renamed, so that a start meanwhile never takes it for
    // one a killed run left (UserFiles_RemoveLeftovers); on a file system without locks
    // nothing is ever taken for one, and the write goes on all the same. On the disk
    // before the rename: a crash then leaves the old file or the new one whole.
    (void)PosixFiles_Hold(file);
    bool ok = WriteAll(file, bytes, size);
    TestStop_At("temporary");
    ok = ok && fsync(file) == 0;
    int failure = errno;
    if (ok) {
        const int renamed = replace ? renameat(folder.handle, temporary, folder.handle, name)
                                    : PosixFiles_RenameNoReplace(folder.handle, temporary, name);
        if (renamed == 0) {
            close(file);
            fsync(folder.handle);
            return UserWrite::Done;
        }
        failure = errno;
    }
    close(file);
    unlinkat(folder.handle, temporary, 0);
    if (ok && failure == EEXIST) {
        return UserWrite::Taken;
    }
    UserFiles_Say(error, "%s/%s: cannot write: %s", folder.path, name, std::strerror(failure));
    return UserWrite::Failed;
}

bool UserFiles_Read(const UserFolder& folder, const char* name, std::size_t limit, std::vector<unsigned char>& bytes,
                    UserFileError& error)
{
    bytes.clear();
    error.missing = false;
    const int file = openat(folder.handle, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        error.missing = errno == ENOENT;
        UserFiles_Say(error, "%s/%s: %s", folder.path, name, PosixFiles_NoFollowError(folder.handle, name, errno));
        return false;
    }
    const char* problem = nullptr;
    if (!PosixFiles_ReadRegular(file, limit, bytes, problem)) {
        UserFiles_Say(error, "%s/%s: %s", folder.path, name, problem);
        close(file);
        return false;
    }
    close(file);
    return true;
}

std::vector<std::string> UserFiles_List(const UserFolder& folder, const char* suffix)
{
    std::vector<std::string> names;
    const int again = openat(folder.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (again < 0) {
        return names;
    }
    DIR* entries = fdopendir(again);
    if (entries == nullptr) {
        close(again);
        return names;
    }
    while (const dirent* entry = readdir(entries)) {
        if (UserFiles_Listed(entry->d_name, suffix)) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(entries);
    return names;
}

bool UserFiles_Remove(const UserFolder& folder, const char* name)
{
    return unlinkat(folder.handle, name, 0) == 0;
}

void UserFiles_RemoveLeftovers(const UserFolder& folder)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int again = openat(folder.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (again < 0) {
        return;
    }
    DIR* entries = fdopendir(again);
    if (entries == nullptr) {
        close(again);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        const char* name = entry->d_name;
        if (!UserFiles_Temporary(name)) {
            continue;
        }
        const int file = openat(folder.handle, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (file < 0) {
            continue;
        }
        struct stat held;
        struct stat named;
        // Last written a second ago or more: a writer takes its lock a moment after making
        // the file, and that moment is not taken for a kill.
        const bool old = fstat(file, &held) == 0
            && (held.st_mtim.tv_sec < now.tv_sec - 1
                || (held.st_mtim.tv_sec == now.tv_sec - 1 && held.st_mtim.tv_nsec <= now.tv_nsec));
        // Removed while held, and only when the name still is that file.
        if (old && S_ISREG(held.st_mode) && held.st_uid == geteuid() && PosixFiles_Hold(file)
            && fstatat(folder.handle, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev
            && named.st_ino == held.st_ino) {
            unlinkat(folder.handle, name, 0);
        }
        close(file);
    }
    closedir(entries);
}
