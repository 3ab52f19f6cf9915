// The player's files on Windows: %APPDATA%\Kelmo, made where missing. %APPDATA% belongs to
// the user alone; a link or a junction planted where the game's folders go is refused
// rather than followed, and files are opened without following reparse points.
#include "platform/desktop/user_files.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

// UTF-8 to UTF-16 in two calls, the first only measuring. A text that cannot be converted gives an
// empty string.
std::wstring Wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(length > 0 ? static_cast<std::size_t>(length) : 1, L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], length);
    }
    // The measured length counts the closing zero, which must not stay in the string: text
    // appended later would land behind it and be cut off from the path.
    wide.resize(std::wcslen(wide.c_str()));
    return wide;
}

// The result is whole or "?": a text that does not fit in `size` bytes is not handed back cut
// short.
void Narrow(const std::wstring& wide, char* text, std::size_t size)
{
    if (WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text, static_cast<int>(size), nullptr, nullptr) <= 0) {
        std::snprintf(text, size, "?");
    }
}

// Codes without a text of their own share one static buffer, so the answer must be used before the
// next call. Callers pass the error code in, since later system calls may overwrite GetLastError.
const char* Reason(DWORD error)
{
    static char text[64];
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return "Permission denied";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "No such file or directory";
    case ERROR_SHARING_VIOLATION:
        return "in use by another program";
    default:
        std::snprintf(text, sizeof text, "Windows error %lu", static_cast<unsigned long>(error));
        return text;
    }
}

// Nothing is kept open between calls: each operation builds its path anew from the UTF-8 text that
// UserFiles_Open stored.
std::wstring FolderPath(const UserFolder& folder)
{
    return Wide(folder.path);
}

std::wstring FilePath(const UserFolder& folder, const char* name)
{
    return FolderPath(folder) + L"\\" + Wide(name);
}

// A folder of the game's, made where missing; never a link or a junction.
bool OwnFolder(const std::wstring& path, UserFileError& error)
{
    char shown[1024];
    Narrow(path, shown, sizeof shown);
    // "Already exists" is also the answer when a file or a link has the name, so what lies there
    // is checked below in either case.
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        UserFiles_Say(error, "%s: cannot make the folder: %s", shown, Reason(GetLastError()));
        return false;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        UserFiles_Say(error, "%s: %s", shown, Reason(GetLastError()));
        return false;
    }
    // The attributes are those of the link itself, not of its target. A junction carries the
    // directory attribute too, so the folder test below would let it through.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        UserFiles_Say(error, "%s: a link or junction, not followed", shown);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        UserFiles_Say(error, "%s: not a folder", shown);
        return false;
    }
    return true;
}

} // namespace

bool UserFiles_Open(UserFolder& folder, UserPlace, const char* sub, UserFileError& error)
{
    UserFiles_Close(folder);
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == L'\0') {
        UserFiles_Say(error, "no folder for the game's files: APPDATA is not set");
        return false;
    }
    // CreateDirectoryW makes one level only: %APPDATA% itself must exist, and Kelmo must be made
    // and checked before the folder inside it.
    std::wstring path = std::wstring(appData) + L"\\Kelmo";
    if (!OwnFolder(path, error)) {
        return false;
    }
    if (sub != nullptr) {
        path += L"\\" + Wide(sub);
        if (!OwnFolder(path, error)) {
            return false;
        }
    }
    Narrow(path, folder.path, sizeof folder.path);
    // Marks the folder as open; it is no system handle, and UserFiles_Close has nothing to
    // release.
    folder.handle = 0;
    return true;
}

void UserFiles_Close(UserFolder& folder)
{
    folder.handle = -1;
}

UserWrite UserFiles_Write(const UserFolder& folder, const char* name, const void* bytes, std::size_t size,
                          bool replace, UserFileError& error)
{
    static unsigned written = 0;
    char temporaryName[256];
    // The process number and the counter keep names apart between live runs and between writes of
    // one run. The name is cut at 200 bytes, so the longest result is 1 + 200 + 1 + 10 + 1 + 10 +
    // 4 = 227 characters and fits with its closing zero.
    std::snprintf(temporaryName, sizeof temporaryName, ".%.200s.%lu.%u.tmp", name,
                  static_cast<unsigned long>(GetCurrentProcessId()), written++);
    const std::wstring temporary = FilePath(folder, temporaryName);
    const std::wstring target = FilePath(folder, name);
    // Share mode 0 is the hold that makes UserFiles_RemoveLeftovers fail on this file while it is
    // written. CREATE_NEW refuses a name that is already there instead of writing into that file.
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        UserFiles_Say(error, "%s: cannot write in the folder: %s", folder.path, Reason(GetLastError()));
        return UserWrite::Failed;
    }
    const char* at = static_cast<const char*>(bytes);
    std::size_t left = size;
    DWORD failure = 0;
    while (left > 0 && failure == 0) {
        DWORD done = 0;
        // WriteFile counts in 32 bits, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes writes of 1, 1 and 0.5 GiB when each is done in full.
        const DWORD want = static_cast<DWORD>(left > (1u << 30) ? (1u << 30) : left);
        if (!WriteFile(file, at, want, &done, nullptr) || done == 0) {
            // A write that succeeds with no bytes may leave no error code. `failure` must still
            // become nonzero, or the loop would try the same bytes forever.
            failure = GetLastError() != 0 ? GetLastError() : ERROR_DISK_FULL;
        }
        at += done;
        left -= done;
    }
    // On the disk before the rename: a crash then leaves the old file or the new one whole.
    if (failure == 0 && !FlushFileBuffers(file)) {
        failure = GetLastError();
    }
    // Closed before the rename, because a file opened with share mode 0 cannot be renamed through
    // its path while that handle is open.
    CloseHandle(file);
    if (failure == 0) {
        // Without MOVEFILE_REPLACE_EXISTING the move itself fails when the target exists, so no
        // separate check is needed that another program could slip past.
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (MoveFileExW(temporary.c_str(), target.c_str(), flags)) {
            return UserWrite::Done;
        }
        // Saved before DeleteFileW, which may set an error of its own.
        failure = GetLastError();
        if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) {
            DeleteFileW(temporary.c_str());
            return UserWrite::Taken;
        }
    }
    DeleteFileW(temporary.c_str());
    UserFiles_Say(error, "%s\\%s: cannot write: %s", folder.path, name, Reason(failure));
    return UserWrite::Failed;
}

bool UserFiles_Read(const UserFolder& folder, const char* name, std::size_t limit, std::vector<unsigned char>& bytes,
                    UserFileError& error)
{
    bytes.clear();
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so the attribute
    // test below can see and refuse it. Sharing only reads keeps the file from being opened for
    // writing meanwhile.
    HANDLE file = CreateFileW(FilePath(folder, name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    error.missing = false;
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD failure = GetLastError();
        // Only the file's own absence counts as missing; a folder that is gone gives
        // ERROR_PATH_NOT_FOUND and is reported as a plain failure.
        error.missing = failure == ERROR_FILE_NOT_FOUND;
        UserFiles_Say(error, "%s\\%s: %s", folder.path, name, Reason(failure));
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER size;
    const char* problem = nullptr;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0
        || !GetFileSizeEx(file, &size)) {
        problem = "not a regular file";
    } else if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > limit) {
        problem = "too large";
    } else {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD got = 0;
            if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) {
                problem = Reason(GetLastError());
                break;
            }
            // The file ended before its reported size. That is no error: the buffer is trimmed
            // below to what was read.
            if (got == 0) {
                break;
            }
            done += got;
        }
        bytes.resize(done);
    }
    CloseHandle(file);
    if (problem != nullptr) {
        // A read that broke off midway hands back no partial bytes.
        bytes.clear();
        UserFiles_Say(error, "%s\\%s: %s", folder.path, name, problem);
        return false;
    }
    return true;
}

std::vector<std::string> UserFiles_List(const UserFolder& folder, const char* suffix)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    // The pattern takes everything and UserFiles_Listed tests the suffix. A search that cannot
    // start gives an empty list, which the caller cannot tell from an empty folder.
    HANDLE search = FindFirstFileW((FolderPath(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        // Large enough for any found name: at most 259 UTF-16 units of up to 3 bytes each, 777
        // bytes and the closing zero.
        char name[1024];
        Narrow(found.cFileName, name, sizeof name);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && UserFiles_Listed(name, suffix)) {
            names.emplace_back(name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

bool UserFiles_Remove(const UserFolder& folder, const char* name)
{
    return DeleteFileW(FilePath(folder, name).c_str()) != 0;
}

void UserFiles_RemoveLeftovers(const UserFolder& folder)
{
    WIN32_FIND_DATAW found;
    // The pattern only narrows the search to dotted names; UserFiles_Temporary decides which of
    // them may go.
    HANDLE search = FindFirstFileW((FolderPath(folder) + L"\\.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        char name[1024];
        Narrow(found.cFileName, name, sizeof name);
        // A file being written is open for nobody else, so its delete fails: only what a
        // killed run left goes.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0
            && UserFiles_Temporary(name)) {
            // The result is ignored on purpose: a file that cannot be deleted now stays for a
            // later call to try again.
            DeleteFileW(FilePath(folder, name).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}
