// A journal on Windows is held by being open for nobody else: another copy cannot open it
// while its run lives, and the system closes it when the run ends however it ends. Made
// with CREATE_NEW and no sharing in one call, it is never seen unheld.
#include "platform/desktop/journal_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cinttypes>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// Builds the UTF-16 path that the wide Windows calls need. The first conversion only measures,
// with the terminating null counted because the length given is -1, and the second fills: r\a
// measures 4, and the resize brings the string back to 3. A path that cannot be converted comes
// back empty.
std::wstring JournalPath(const UserFolder& folder, const char* name)
{
    const std::string path = std::string(folder.path) + "\\" + name;
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? static_cast<std::size_t>(length) : 1, L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], length);
    }
    wide.resize(std::wcslen(wide.c_str()));
    return wide;
}

HANDLE Handle(const JournalFile& journal)
{
    return reinterpret_cast<HANDLE>(journal.handle);
}

// Turns the codes for a full disk and a refused write into the wording POSIX systems use; other
// codes are given by number.
void SayError(UserFileError& error, DWORD code)
{
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) {
        UserFiles_Say(error, "No space left on device");
    } else if (code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT) {
        UserFiles_Say(error, "Permission denied");
    } else {
        UserFiles_Say(error, "Windows error %lu", static_cast<unsigned long>(code));
    }
}

} // namespace

bool JournalFile_Create(const UserFolder& folder, std::int64_t startedAt, const void* header, std::size_t size,
                        JournalFile& journal, UserFileError& error)
{
    journal = JournalFile{};
    const unsigned long process = static_cast<unsigned long>(GetCurrentProcessId());
    HANDLE file = INVALID_HANDLE_VALUE;
    // Set so that the loop is entered; afterwards only a name already taken allows another try.
    DWORD failure = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE && failure == ERROR_FILE_EXISTS; ++attempt) {
        if (attempt == 0) {
            std::snprintf(journal.name, sizeof journal.name, "%" PRId64 "-%lu%s", startedAt, process,
                          JournalFile_Suffix);
        } else {
            std::snprintf(journal.name, sizeof journal.name, "%" PRId64 "-%lu-%d%s", startedAt, process, attempt,
                          JournalFile_Suffix);
        }
        // DELETE access is asked for here because JournalFile_Remove marks the file for deletion
        // through this same handle.
        file = CreateFileW(JournalPath(folder, journal.name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        failure = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    }
    if (file == INVALID_HANDLE_VALUE) {
        UserFileError reason;
        SayError(reason, failure);
        UserFiles_Say(error, "%s\\%s: %s", folder.path, journal.name, reason.text);
        return false;
    }
    journal.handle = reinterpret_cast<std::intptr_t>(file);
    if (!JournalFile_Append(journal, header, size, error)) {
        // Copied because the new message is built into error from its own text.
        UserFileError reason = error;
        UserFiles_Say(error, "%s\\%s: %s", folder.path, journal.name, reason.text);
        // A journal without its whole header would be found by a later start under its real name,
        // so it is removed at once.
        JournalFile_Remove(folder, journal);
        return false;
    }
    return true;
}

bool JournalFile_Append(JournalFile& journal, const void* bytes, std::size_t size, UserFileError& error)
{
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        DWORD done = 0;
        // WriteFile may take fewer bytes than asked, so the loop sends the rest; a write that
        // moves nothing ends it instead of repeating for ever.
        if (!WriteFile(Handle(journal), at, static_cast<DWORD>(size), &done, nullptr) || done == 0) {
            SayError(error, GetLastError() != 0 ? GetLastError() : ERROR_DISK_FULL);
            return false;
        }
        at += done;
        size -= done;
    }
    return true;
}

bool JournalFile_ReadAll(JournalFile& journal, std::size_t limit, std::vector<unsigned char>& bytes,
                         UserFileError& error)
{
    bytes.clear();
    LARGE_INTEGER size;
    // Checked before memory is set aside: with a limit of 1000 a file of 1000 bytes is read and
    // one of 1001 refused, not cut short.
    if (!GetFileSizeEx(Handle(journal), &size) || size.QuadPart < 0
        || static_cast<unsigned long long>(size.QuadPart) > limit) {
        UserFiles_Say(error, "too large");
        return false;
    }
    LARGE_INTEGER start{};
    // Appending leaves the file position at the end, so reading must go back to the start.
    if (!SetFilePointerEx(Handle(journal), start, nullptr, FILE_BEGIN)) {
        SayError(error, GetLastError());
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(Handle(journal), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) {
            SayError(error, GetLastError());
            ok = false;
            break;
        }
        // The file ended before the size it gave: what was read is kept and still counts as
        // success.
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.resize(done);
    // Later appends go to the end again.
    SetFilePointerEx(Handle(journal), start, nullptr, FILE_END);
    return ok;
}

bool JournalFile_Take(const UserFolder& folder, const char* name, JournalFile& journal)
{
    journal = JournalFile{};
    // snprintf returns the length it needed, so 96 or more means the name was cut; 95 characters
    // is the longest that fits.
    if (std::snprintf(journal.name, sizeof journal.name, "%s", name) >= static_cast<int>(sizeof journal.name)) {
        return false;
    }
    // No sharing: a journal its run still holds does not open (ERROR_SHARING_VIOLATION).
    HANDLE file = CreateFileW(JournalPath(folder, name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    // The open does not follow a link, so a link shows here by its own attribute and is refused,
    // as directories and devices are.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(file);
        return false;
    }
    journal.handle = reinterpret_cast<std::intptr_t>(file);
    return true;
}

void JournalFile_Remove(const UserFolder& folder, JournalFile& journal)
{
    if (journal.handle == -1) {
        return;
    }
    // Marked for deletion while still held, so no other copy can take it in between.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    const bool marked = SetFileInformationByHandle(Handle(journal), FileDispositionInfo, &disposition,
                                                   sizeof disposition) != 0;
    // The system deletes a marked file when its last handle closes, which is here.
    JournalFile_Close(journal);
    // Deleting by path can work only after the close, since the handle shared the file with
    // nobody.
    if (!marked) {
        DeleteFileW(JournalPath(folder, journal.name).c_str());
    }
}

void JournalFile_Close(JournalFile& journal)
{
    if (journal.handle != -1) {
        CloseHandle(Handle(journal));
    }
    // The name stays, as JournalFile_Remove may still need it after closing.
    journal.handle = -1;
}
