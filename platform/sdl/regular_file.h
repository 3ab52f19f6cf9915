// Reads a whole file that must be a plain file on disk. Images and the font come from
// folders a player can put anything in: a FIFO would block the open for ever, a device
// or a huge file would feed the decoder without end. Each system has its own form
// (regular_file_posix.cpp, regular_file_windows.cpp).
#pragma once

#include <cstddef>
#include <vector>

// True with the file's bytes in `contents` when `path` names a regular file (a link to
// one is fine) of at most `limit` bytes that could be read whole. Anything else (missing,
// a FIFO, a device, a folder, a socket, a link loop, too large, unreadable) gives false
// and an empty `contents`, and nothing is left open.
bool RegularFile_Read(const char* path, std::size_t limit, std::vector<unsigned char>& contents);
