// Reads a whole file that must be a plain file on disk. Images and the font come from
// folders a player can put anything in: a FIFO would block the open for ever, a device
// or a huge file would feed the decoder without end. Each system has its own form
// (regular_file_posix.cpp, regular_file_windows.cpp). Plain C++ over the system's calls, no
// SDL: kelmo-replay reads its replay files through it too.
#pragma once

#include <cstddef>
#include <vector>

// True with the file's bytes in `contents` when `path` names a regular file (a link to
// one is fine) of at most `limit` bytes that could be read whole. Anything else (missing,
// a FIFO, a device, a folder, a socket, a link loop, too large, unreadable) gives false
// and an empty `contents`, and nothing is left open; `why`, when given, then points to a
// short text for the caller's error line ("not a regular file", "larger than the limit",
// or the system's own reason), valid until the next call.
bool RegularFile_Read(const char* path, std::size_t limit, std::vector<unsigned char>& contents,
                      const char** why = nullptr);
// True with standard input's bytes in `contents`, read to its end, when there are at most
// `limit` of them (a pipe, a file, a terminal; binary, untranslated). Past the limit it
// stops reading at once and gives false with `why` set to RegularFile_TooLarge; a failed
// read gives false with the system's reason.
bool RegularFile_ReadInput(std::size_t limit, std::vector<unsigned char>& contents, const char** why = nullptr);
// The `why` of a file past the limit, for a caller with words of its own for that.
inline constexpr char RegularFile_TooLarge[] = "larger than the limit";
