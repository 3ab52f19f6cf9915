/*
 * Turns a game's journal into a replay file and finds the newest replay in the folder.
 * ReplayStore_ReadJournal fills the caller's buffer and reader; ReplayStore_KeepJournal builds the
 * replay in memory from that reader, and ReplayStore_Keep names and writes it. The buffer must
 * stay alive and unchanged until the replay is built. No state is held here between calls.
 */
#include "platform/desktop/replay_store.h"

#include <cstdio>

namespace {

// A replay's header holds when it was played at bytes 32 to 39.
constexpr std::size_t PlayedAtOffset = 32;

} // namespace

bool ReplayStore_Open(UserFolder& folder, UserFileError& error)
{
    return UserFiles_Open(folder, UserPlace::Data, "replays", error);
}

bool ReplayStore_Keep(const UserFolder& folder, const ReplayHeader& header, const std::vector<std::uint8_t>& bytes,
                      std::string& name, UserFileError& error)
{
    // If a different game already has the first name, attempt 1 finds other bytes there and
    // attempt 2 writes under the next name.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        name = ReplayFile_Name(header, attempt);
        const UserWrite written = UserFiles_Write(folder, name.c_str(), bytes.data(), bytes.size(), false, error);
        if (written == UserWrite::Done) {
            return true;
        }
        if (written == UserWrite::Failed) {
            return false;
        }
        // The same game kept already: a run killed after its replay was written but before
        // its journal went, whose journal now comes round again.
        std::vector<unsigned char> there;
        UserFileError ignored;
        // The cap is this replay's own size, since a longer file cannot be the same game. A file
        // that cannot be read counts as different, so the next name is tried.
        if (UserFiles_Read(folder, name.c_str(), bytes.size(), there, ignored) && there == bytes) {
            return true;
        }
    }
    UserFiles_Say(error, "%s: a thousand replays already share the name %s", folder.path,
                  ReplayFile_Name(header, 1).c_str());
    return false;
}

ReplayStoreJournal ReplayStore_ReadJournal(JournalFile& journal, std::vector<unsigned char>& bytes,
                                           JournalHeader& header, JournalReader& reader, UserFileError& fileError,
                                           ReplayError& problem)
{
    if (!JournalFile_ReadAll(journal, Journal_SizeCap, bytes, fileError)) {
        return ReplayStoreJournal::Unreadable;
    }
    if (!Journal_Read(bytes.data(), bytes.size(), header, reader, problem)) {
        return ReplayStoreJournal::NotAJournal;
    }
    return ReplayStoreJournal::Read;
}

bool ReplayStore_KeepJournal(const UserFolder& folder, const JournalHeader& journal, JournalReader reader, int score,
                             std::uint64_t hash, std::string& name, UserFileError& error)
{
    ReplayHeader header;
    std::vector<std::uint8_t> bytes;
    ReplayError problem;
    if (!Journal_MakeReplay(journal, reader, score, hash, header, bytes, problem)) {
        UserFiles_Say(error, "%s", problem.text);
        return false;
    }
    return ReplayStore_Keep(folder, header, bytes, name, error);
}

bool ReplayStore_Last(const UserFolder& folder, std::string& name)
{
    bool found = false;
    std::int64_t latest = 0;
    std::vector<unsigned char> bytes;
    UserFileError ignored;
    for (const std::string& candidate : UserFiles_List(folder, ReplayFile_Suffix)) {
        // The size is checked before any byte is looked at, and a file that fails is passed over
        // without ending the search.
        if (!UserFiles_Read(folder, candidate.c_str(), ReplayFile_SizeCap, bytes, ignored)
            || bytes.size() < ReplayFile_MinSize || bytes[0] != 'K' || bytes[1] != 'E' || bytes[2] != 'L'
            || bytes[3] != 'R') {
            continue;
        }
        std::uint64_t value = 0;
        // Lowest byte first, so the loop runs down from the highest: bytes 0x10, 0x27 and six
        // zeros give 39 * 256 + 16 = 10000.
        for (int i = 7; i >= 0; --i) {
            value = value << 8 | bytes[PlayedAtOffset + static_cast<std::size_t>(i)];
        }
        const auto playedAt = static_cast<std::int64_t>(value);
        // `found` lets the first good file win even when its time is zero or negative.
        if (!found || playedAt > latest || (playedAt == latest && candidate > name)) {
            found = true;
            latest = playedAt;
            name = candidate;
        }
    }
    return found;
}
