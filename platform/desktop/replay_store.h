// The replays folder (the data folder's "replays", user_files.h): every game played is kept
// there as a replay file named after when it was played and its score (ReplayFile_Name,
// replay_file.h), with "_2", "_3"... after it when two games would share a name.
#pragma once

#include "platform/desktop/journal_file.h"
#include "platform/replay/journal.h"
#include "platform/desktop/user_files.h"
#include "platform/replay/replay_file.h"

#include <cstdint>
#include <string>
#include <vector>

bool ReplayStore_Open(UserFolder& folder, UserFileError& error);

// Keeps a replay file under a name of its own (ReplayFile_Name), written whole
// (user_files.h), unless a file of the folder under one of those names holds the very same
// bytes: the game is kept once. The name it has goes to `name`.
bool ReplayStore_Keep(const UserFolder& folder, const ReplayHeader& header, const std::vector<std::uint8_t>& bytes,
                      std::string& name, UserFileError& error);
// A journal's file read whole, up to the cap, and its records found: the bytes go to
// `bytes`, which the reader reads from. Unreadable with `fileError` set when the file cannot
// be read; NotAJournal with `problem` set when its bytes are not a journal's.
enum class ReplayStoreJournal { Read, Unreadable, NotAJournal };
ReplayStoreJournal ReplayStore_ReadJournal(JournalFile& journal, std::vector<unsigned char>& bytes,
                                           JournalHeader& header, JournalReader& reader, UserFileError& fileError,
                                           ReplayError& problem);
// Keeps the replay of a journal's frames, which came to that score and hash.
bool ReplayStore_KeepJournal(const UserFolder& folder, const JournalHeader& journal, JournalReader reader, int score,
                             std::uint64_t hash, std::string& name, UserFileError& error);
// The replay played last: of the folder's replay files, the one whose header says it was
// played latest (by name when two say the same). False when there is none.
bool ReplayStore_Last(const UserFolder& folder, std::string& name);
