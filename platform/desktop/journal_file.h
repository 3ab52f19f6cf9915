// The journal's file (journal.h says what it holds): made in the replays folder, held by
// its run alone for as long as the run lives, appended to with plain writes. A run that is
// killed holds it no longer, so the next start can tell a journal left behind from one
// that a live copy of the game is still writing. Each system has its own form
// (journal_file_posix.cpp: an advisory lock, which the kernel drops with the process;
// journal_file_windows.cpp: a file opened for nobody else, which the system closes with
// the process).
#pragma once

#include "platform/desktop/user_files.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr char JournalFile_Suffix[] = ".journal";

struct JournalFile {
    char name[96] = "";
    std::intptr_t handle = -1; // the open file (a descriptor, or a Windows handle)
};

// Makes a new journal in the folder, named after `startedAt` and the process, holding
// `header` and held by this process; it shows under its name only once it is held. False
// with `error` set.
bool JournalFile_Create(const UserFolder& folder, std::int64_t startedAt, const void* header, std::size_t size,
                        JournalFile& journal, UserFileError& error);
// Appends the bytes with one plain write, without waiting for the disk. False, with
// `error` set to the reason alone, when not all of them were written (a full disk).
bool JournalFile_Append(JournalFile& journal, const void* bytes, std::size_t size, UserFileError& error);
// The journal's bytes from its start, at most `limit` of them; `error` gets the reason alone.
bool JournalFile_ReadAll(JournalFile& journal, std::size_t limit, std::vector<unsigned char>& bytes,
                         UserFileError& error);
// Opens and holds the journal `name` of the folder when no live process holds it, and it
// is a regular file of ours still in its place. False when it is held or cannot be taken.
bool JournalFile_Take(const UserFolder& folder, const char* name, JournalFile& journal);
// Removes the journal while it is still held, then lets it go.
void JournalFile_Remove(const UserFolder& folder, JournalFile& journal);
// Lets the journal go and leaves it where it is.
void JournalFile_Close(JournalFile& journal);
