#include "platform/desktop/recorder.h"

#include "platform/desktop/journal.h"
#include "platform/desktop/journal_file.h"
#include "platform/desktop/replay_store.h"
#include "platform/kit_game.h"
#include "platform/replay/replay_file.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A batch holds at most a change a frame and its count; it goes out once half full.
constexpr std::size_t BatchRecords = 2 * (Recorder_BatchFrames + 1);
// A journal a run can write: a change every frame up to the frame cap, a count a batch.
constexpr std::size_t JournalLimit =
    Journal_HeaderSize + Journal_RecordSize * (2 * static_cast<std::size_t>(ReplayFile_FrameCap) + 16);

const UserFolder* folder = nullptr;
JournalFile journal;
bool active = false;
std::uint32_t frames = 0;
std::uint32_t batchStart = 0;
int lastPad = 0;
std::uint8_t batch[BatchRecords * Journal_RecordSize];
std::size_t batchRecords = 0;
// At the frame cap recording stops, with the score and hash of that frame.
bool capped = false;
int cappedScore = 0;
std::uint64_t cappedHash = 0;

// The one line a lost replay gets; recording stops and the journal goes.
void GiveUp(const char* what)
{
    std::fprintf(stderr, "kelmo: this game's replay is not kept: %s\n", what);
    active = false;
    JournalFile_Remove(*folder, journal);
}

// The same for a failure of the journal's file, named in full.
void JournalFailed(const UserFileError& error)
{
    UserFileError line;
    UserFiles_Say(line, "%s/%s: %s", folder->path, journal.name, error.text);
    GiveUp(line.text);
}

bool Flush()
{
    Journal_PutCount(batch + batchRecords * Journal_RecordSize, frames);
    ++batchRecords;
    UserFileError error;
    const bool written = JournalFile_Append(journal, batch, batchRecords * Journal_RecordSize, error);
    batchRecords = 0;
    batchStart = frames;
    if (!written) {
        JournalFailed(error);
    }
    return written;
}

} // namespace

void Recorder_Start(const UserFolder& replays, std::uint32_t seed, std::uint8_t missingImages)
{
    folder = &replays;
    frames = 0;
    batchStart = 0;
    lastPad = 0;
    batchRecords = 0;
    capped = false;
    JournalHeader header;
    header.missingImages = missingImages;
    header.rules = static_cast<std::uint32_t>(Kelmo_RulesVersion());
    header.seed = seed;
    header.startedAt = static_cast<std::int64_t>(std::time(nullptr));
    std::uint8_t bytes[Journal_HeaderSize];
    Journal_PutHeader(header, bytes);
    UserFileError error;
    active = JournalFile_Create(replays, header.startedAt, bytes, sizeof bytes, journal, error);
    if (!active) {
        std::fprintf(stderr, "kelmo: this game's replay is not kept: %s\n", error.text);
    }
}

void Recorder_Frame(int pad)
{
    if (!active || capped) {
        return;
    }
    if (frames == ReplayFile_FrameCap) {
        capped = true;
        cappedScore = Kelmo_Score();
        cappedHash = Kelmo_StateHash();
        Flush();
        return;
    }
    if (pad != lastPad) {
        Journal_PutChange(batch + batchRecords * Journal_RecordSize, frames, pad);
        ++batchRecords;
        lastPad = pad;
    }
    ++frames;
    if (frames - batchStart >= Recorder_BatchFrames || batchRecords >= BatchRecords / 2) {
        Flush();
    }
}

void Recorder_Finish(char* kept, std::size_t size)
{
    if (kept != nullptr && size > 0) {
        kept[0] = '\0';
    }
    if (!active) {
        return;
    }
    const int score = capped ? cappedScore : Kelmo_Score();
    const std::uint64_t hash = capped ? cappedHash : Kelmo_StateHash();
    if (!capped && !Flush()) {
        return;
    }
    // The replay is built from what the journal holds, so what a killed run would have
    // left and what an ended run keeps are made the same way.
    std::vector<unsigned char> bytes;
    UserFileError error;
    JournalHeader header;
    JournalReader reader;
    ReplayError problem;
    if (!JournalFile_ReadAll(journal, JournalLimit, bytes, error)) {
        JournalFailed(error);
        return;
    }
    if (!Journal_Read(bytes.data(), bytes.size(), header, reader, problem)) {
        GiveUp(problem.text);
        return;
    }
    if (reader.frames != frames) {
        GiveUp("its journal does not hold every frame played");
        return;
    }
    std::string name;
    if (!ReplayStore_KeepJournal(*folder, header, reader, score, hash, name, error)) {
        GiveUp(error.text);
        return;
    }
    JournalFile_Remove(*folder, journal);
    active = false;
    if (kept != nullptr && size > 0) {
        std::snprintf(kept, size, "%s", name.c_str());
    }
}

bool Recorder_Active()
{
    return active;
}
