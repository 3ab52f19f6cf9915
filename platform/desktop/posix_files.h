// What the POSIX forms of the player's files and the journal share: file calls relative to
// an open folder that never follow a link and never replace a file by accident.
#pragma once

#include <cstddef>
#include <vector>

// Why an open with O_NOFOLLOW of `name` in `folder` failed: a link in the way reads as
// ELOOP or, for a folder, ENOTDIR; this says which it was.
const char* PosixFiles_NoFollowError(int folder, const char* name, int error);
// Renames `from` to `to` in `folder` unless `to` exists: 0, or -1 with errno (EEXIST when
// `to` is taken). Where the file system has neither an atomic no-replace rename nor hard
// links, a check before a plain rename stands in.
int PosixFiles_RenameNoReplace(int folder, const char* from, const char* to);
// Takes an advisory lock on the open `file` when no other process holds one, at once or
// not at all (the kernel drops it with the process, however that ends).
bool PosixFiles_Hold(int file);
// Reads the open `file` whole when it is a regular file of at most `limit` bytes, from its
// start; else false with `problem` set.
bool PosixFiles_ReadRegular(int file, std::size_t limit, std::vector<unsigned char>& bytes, const char*& problem);
