/*
 * Opens a path by its UTF-16 name, then judges and reads the file through that one handle.
 * RegularFile_Read converts the name, opens it and passes the handle to ReadOpened, which tests
 * type and size before it makes room for the bytes. RegularFile_Read closes the handle on both
 * outcomes and empties `contents` after a failure, so ReadOpened can return from any point without
 * tidying up.
 */
#include "platform/files/regular_file.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The game's paths are UTF-8, as SDL gives them.
bool WidePath(const char* path, std::vector<wchar_t>& wide)
{
    // The first call only measures. With a length of -1 the count includes the ending zero that
    // CreateFileW needs, so "ab" gives 3; bytes that are not UTF-8 give 0.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length) == length;
}

// The system's reason for a failed open, in the words the POSIX form uses.
const char* OpenError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_SHARING_VIOLATION:
        return "in use by another program";
    default:
        return "cannot be opened";
    }
}

bool ReadOpened(HANDLE file, std::size_t limit, std::vector<unsigned char>& contents, const char*& reason)
{
    // Pipes, consoles and devices are not disk files; a folder does not open without
    // FILE_FLAG_BACKUP_SEMANTICS, and the attribute check covers the rest.
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER size;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !GetFileSizeEx(file, &size)) {
        reason = "not a regular file";
        return false;
    }
    if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > limit) {
        reason = RegularFile_TooLarge;
        return false;
    }
    // Set ahead of the reads because every failure from here on, a file that grew included,
    // reports this same text.
    reason = "cannot be read";
    contents.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < contents.size()) {
        DWORD got = 0;
        // ReadFile counts in a 32-bit DWORD, so one call asks for at most 1 GiB and the loop goes
        // round for the rest.
        const DWORD want = static_cast<DWORD>(contents.size() - done > 1u << 30 ? 1u << 30 : contents.size() - done);
        if (!ReadFile(file, contents.data() + done, want, &got, nullptr)) {
            return false;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    // A file that shrank keeps the bytes that came. The extra read must then succeed with 0 bytes:
    // one more would mean the file outgrew the size tested against the limit.
    contents.resize(done);
    unsigned char extra;
    DWORD more = 0;
    return ReadFile(file, &extra, 1, &more, nullptr) && more == 0;
}

} // namespace

bool RegularFile_Read(const char* path, std::size_t limit, std::vector<unsigned char>& contents, const char** why)
{
    const char* unused;
    const char*& reason = why != nullptr ? *why : unused;
    contents.clear();
    std::vector<wchar_t> wide;
    if (!WidePath(path, wide)) {
        reason = "not a valid UTF-8 path";
        return false;
    }
    HANDLE file = CreateFileW(wide.data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = OpenError(GetLastError());
        return false;
    }
    const bool ok = ReadOpened(file, limit, contents, reason);
    CloseHandle(file);
    if (!ok) {
        contents.clear();
        contents.shrink_to_fit();
    }
    return ok;
}
