/*
 * Holds a journal by a lock on its open descriptor, and works on names relative to the folder's
 * own descriptor. A new journal is locked and given its header under a temporary name before it
 * takes its real one; a left one is opened, checked and locked. Both leave the descriptor in the
 * journal, which appending and reading use until it is closed or removed; with no descriptor the
 * handle is -1.
 */
#include "platform/desktop/journal_file.h"

#include "platform/desktop/posix_files.h"
#include "platform/desktop/test_stop.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Descriptor(const JournalFile& journal)
{
    return static_cast<int>(journal.handle);
}

} // namespace

bool JournalFile_Create(const UserFolder& folder, std::int64_t startedAt, const void* header, std::size_t size,
                        JournalFile& journal, UserFileError& error)
{
    journal = JournalFile{};
    // Made and locked under a name no reader looks at, then renamed: a journal that shows
    // under its name is always held, so nobody takes it for one left behind.
    char temporary[128];
    std::snprintf(temporary, sizeof temporary, ".%" PRId64 "-%ld.journal.tmp", startedAt, static_cast<long>(getpid()));
    // O_EXCL refuses a temporary already there, so two runs never share one.
    const int file = openat(folder.handle, temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
        UserFiles_Say(error, "%s: cannot write in the folder: %s", folder.path, std::strerror(errno));
        return false;
    }
    journal.handle = file;
    const char* problem = nullptr;
    if (!PosixFiles_Hold(file)) {
        problem = std::strerror(errno);
    } else if (!JournalFile_Append(journal, header, size, error)) {
        problem = error.text[0] != '\0' ? error.text : "cannot write";
    } else {
        TestStop_At("journal-temporary");
        // Up to 100 names are tried: with startedAt 1000 and process 42 first 1000-42.journal,
        // then 1000-42-1.journal up to 1000-42-99.journal. Only a name already taken leads to
        // another try; any other failure ends the loop.
        for (int attempt = 0; attempt < 100 && problem == nullptr; ++attempt) {
            const long process = static_cast<long>(getpid());
            if (attempt == 0) {
                std::snprintf(journal.name, sizeof journal.name, "%" PRId64 "-%ld%s", startedAt, process,
                              JournalFile_Suffix);
            } else {
                std::snprintf(journal.name, sizeof journal.name, "%" PRId64 "-%ld-%d%s", startedAt, process, attempt,
                              JournalFile_Suffix);
            }
            if (PosixFiles_RenameNoReplace(folder.handle, temporary, journal.name) == 0) {
                return true;
            }
            if (errno != EEXIST) {
                problem = std::strerror(errno);
            }
        }
        if (problem == nullptr) {
            problem = "no free name";
        }
    }
    // Copied first because problem may point into error.text, which the next call writes to.
    char reason[sizeof error.text];
    std::snprintf(reason, sizeof reason, "%s", problem);
    UserFiles_Say(error, "%s/%s: %s", folder.path, temporary, reason);
    // Unlinked before the close, which would drop the lock with the name still there.
    unlinkat(folder.handle, temporary, 0);
    JournalFile_Close(journal);
    return false;
}

bool JournalFile_Append(JournalFile& journal, const void* bytes, std::size_t size, UserFileError& error)
{
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        // One call may write only part: if 60 of 100 bytes go, the next starts at byte 60 with 40
        // left. An interrupted call is simply tried again.
        const ssize_t done = write(Descriptor(journal), at, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        // A write of nothing sets no errno, so it is reported as a full disk.
        if (done <= 0) {
            UserFiles_Say(error, "%s", done == 0 ? std::strerror(ENOSPC) : std::strerror(errno));
            return false;
        }
        at += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool JournalFile_ReadAll(JournalFile& journal, std::size_t limit, std::vector<unsigned char>& bytes,
                         UserFileError& error)
{
    const char* problem = nullptr;
    if (!PosixFiles_ReadRegular(Descriptor(journal), limit, bytes, problem)) {
        UserFiles_Say(error, "%s", problem);
        return false;
    }
    return true;
}

bool JournalFile_Take(const UserFolder& folder, const char* name, JournalFile& journal)
{
    journal = JournalFile{};
    // The longest name taken is 95 characters; a cut one would make a later removal miss the file.
    if (std::strlen(name) >= sizeof journal.name) {
        return false;
    }
    // O_NONBLOCK: a FIFO put in the folder opens at once (and is then refused).
    const int file = openat(folder.handle, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        return false;
    }
    struct stat held;
    struct stat named;
    // Locked, and still the file of that name: a run that ended meanwhile has removed its
    // journal while holding it, and the lock taken after it would be on a file gone.
    const bool ours = fstat(file, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() && PosixFiles_Hold(file)
        && fstat(file, &held) == 0 && held.st_nlink > 0 && fstatat(folder.handle, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    if (!ours) {
        close(file);
        return false;
    }
    std::snprintf(journal.name, sizeof journal.name, "%s", name);
    journal.handle = file;
    return true;
}

void JournalFile_Remove(const UserFolder& folder, JournalFile& journal)
{
    // Removed before the close, while the lock still keeps other runs from taking it.
    if (journal.handle >= 0) {
        unlinkat(folder.handle, journal.name, 0);
    }
    JournalFile_Close(journal);
}

void JournalFile_Close(JournalFile& journal)
{
    if (journal.handle >= 0) {
        close(Descriptor(journal));
    }
    // With -1 a second close does nothing, instead of closing a descriptor number the system has
    // since given to another file.
    journal.handle = -1;
}
