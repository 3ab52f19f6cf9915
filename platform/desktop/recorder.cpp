#include "platform/desktop/recorder.h"

#include "platform/desktop/journal_file.h"
#include "platform/desktop/replay_store.h"
#include "platform/desktop/test_stop.h"
#include "platform/kit_game.h"
#include "platform/replay/journal.h"
#include "platform/replay/journal_writer.h"
#include "platform/replay/replay_file.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

const UserFolder* folder = nullptr;
JournalFile journal;
JournalWriter writer;

// The one line a replay not written now gets. Recording stops, and the journal stays as a
// killed run would leave it: it holds every frame up to its last batch, and the next start
// (or `kelmo --watch last`) makes the replay of those, once the disk has room again.
void LeaveJournal(const char* what)
{
    std::fprintf(stderr, "kelmo: this game's replay is not written: %s; kept as a journal (%s/%s); it becomes a "
                 "replay when there is room\n", what, folder->path, journal.name);
    writer.active = false;
    JournalFile_Close(journal);
}

// The same for a failure of the journal's file, named in full.
void JournalFailed(const UserFileError& error)
{
    UserFileError line;
    UserFiles_Say(line, "%s/%s: %s", folder->path, journal.name, error.text);
    LeaveJournal(line.text);
}

// Each batch goes to the journal's file with one plain write.
bool Append(void*, const std::uint8_t* records, std::size_t size)
{
    UserFileError error;
    if (!JournalFile_Append(journal, records, size, error)) {
        JournalFailed(error);
        return false;
    }
    TestStop_At("batch");
    return true;
}

} // namespace

void Recorder_Start(const UserFolder& replays, std::uint32_t seed, std::uint8_t missingImages)
{
    folder = &replays;
    writer.active = false;
    JournalHeader header;
    header.missingImages = missingImages;
    header.rules = static_cast<std::uint32_t>(Kelmo_RulesVersion());
    header.seed = seed;
    header.startedAt = static_cast<std::int64_t>(std::time(nullptr));
    std::uint8_t bytes[Journal_HeaderSize];
    Journal_PutHeader(header, bytes);
    UserFileError error;
    if (!JournalFile_Create(replays, header.startedAt, bytes, sizeof bytes, journal, error)) {
        std::fprintf(stderr, "kelmo: this game's replay is not kept: %s\n", error.text);
        return;
    }
    JournalWriter_Start(writer, Append, nullptr);
    TestStop_At("journal");
}

void Recorder_Frame(int pad)
{
    JournalWriter_Frame(writer, pad);
}

void Recorder_Finish(char* kept, std::size_t size)
{
    if (kept != nullptr && size > 0) {
        kept[0] = '\0';
    }
    if (!writer.active) {
        return;
    }
    const int score = JournalWriter_Score(writer);
    const std::uint64_t hash = JournalWriter_Hash(writer);
    if (!JournalWriter_Flush(writer)) {
        return;
    }
    // The replay is built from what the journal holds, so what a killed run would have
    // left and what an ended run keeps are made the same way.
    std::vector<unsigned char> bytes;
    UserFileError error;
    JournalHeader header;
    JournalReader reader;
    ReplayError problem;
    switch (ReplayStore_ReadJournal(journal, bytes, header, reader, error, problem)) {
    case ReplayStoreJournal::Unreadable:
        JournalFailed(error);
        return;
    case ReplayStoreJournal::NotAJournal:
        LeaveJournal(problem.text);
        return;
    case ReplayStoreJournal::Read:
        break;
    }
    if (reader.frames != writer.frames) {
        LeaveJournal("its journal does not hold every frame played");
        return;
    }
    std::string name;
    if (!ReplayStore_KeepJournal(*folder, header, reader, score, hash, name, error)) {
        LeaveJournal(error.text);
        return;
    }
    TestStop_At("replay");
    JournalFile_Remove(*folder, journal);
    writer.active = false;
    if (kept != nullptr && size > 0) {
        std::snprintf(kept, size, "%s", name.c_str());
    }
}
