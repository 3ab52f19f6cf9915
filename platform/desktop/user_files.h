// The player's own files: the game's folder under the user's data or settings folder, and
// whole files written there so that no reader ever sees half of one.
//
//   POSIX:   data      $XDG_DATA_HOME/kelmo   (unset: ~/.local/share/kelmo)
//            settings  $XDG_CONFIG_HOME/kelmo (unset: ~/.config/kelmo)
//   Windows: both      %APPDATA%\Kelmo
//
// Whatever lies there may have been put there by someone else: the game's folders are
// entered without following links and refused when another user owns them (on Windows,
// when they are links or junctions), and every file in them is opened without following
// a link. Each system has its own form (user_files_posix.cpp, user_files_windows.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class UserPlace { Data, Settings };

struct UserFolder {
    char path[1024] = ""; // the folder's path, for messages (UTF-8)
    int handle = -1;      // POSIX: the open folder; Windows: unused
};

// What failed and where, for the one line the caller prints.
struct UserFileError {
    char text[1280] = "";
    bool missing = false; // UserFiles_Read: there was no such file (nothing else was wrong)
};

// Opens the game's folder in that place, or the folder `sub` inside it ("replays"; one
// level, no separators), making whatever is missing private to the user. False with
// `error` set when the folder cannot be made or entered or is not safe to use.
bool UserFiles_Open(UserFolder& folder, UserPlace place, const char* sub, UserFileError& error);
void UserFiles_Close(UserFolder& folder);

enum class UserWrite { Done, Taken, Failed };
// Writes `name` whole: into a new temporary file of the folder, flushed to the disk, then
// renamed to `name`. With `replace` an existing file of that name is replaced; without,
// the existing file stays and the answer is Taken. Failed (a full disk, a folder that
// cannot be written) sets `error` and leaves no temporary file behind.
UserWrite UserFiles_Write(const UserFolder& folder, const char* name, const void* bytes, std::size_t size,
                          bool replace, UserFileError& error);
// Reads `name` whole when it is a regular file of at most `limit` bytes; a link, a FIFO or
// a device is refused, never followed or read.
bool UserFiles_Read(const UserFolder& folder, const char* name, std::size_t limit, std::vector<unsigned char>& bytes,
                    UserFileError& error);
// The names of the folder's files that end in `suffix`, in no order; names that start
// with a dot (temporary files) are left out.
std::vector<std::string> UserFiles_List(const UserFolder& folder, const char* suffix);
bool UserFiles_Remove(const UserFolder& folder, const char* name);
// Removes the temporary files a killed run left in the folder: names the game gives them
// (UserFiles_Temporary), regular files of ours that no live run holds (each is held by its
// writer for as long as it is written: POSIX, a lock; Windows, a file opened for nobody
// else) and, on POSIX, last written over a second ago, before this start. Anything else
// in the folder is never touched.
void UserFiles_RemoveLeftovers(const UserFolder& folder);
// True for the names of the game's temporary files: ".NAME.PROCESS.COUNT.tmp" of a whole
// file being written (UserFiles_Write) and ".STARTED-PROCESS.journal.tmp" of a journal being
// made (journal_file.h).
bool UserFiles_Temporary(const char* name);

// Sets `error` printf-style (shared by both forms).
void UserFiles_Say(UserFileError& error, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// True when `name` ends in `suffix` and does not start with a dot.
bool UserFiles_Listed(const char* name, const char* suffix);
