#include "platform/desktop/left_journals.h"

#include "platform/replay/journal.h"
#include "platform/desktop/journal_file.h"
#include "platform/desktop/kit_mode.h"
#include "platform/desktop/replay_store.h"
#include "platform/kit.h"
#include "platform/kit_game.h"
#include "platform/replay/replay_file.h"
#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_input.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int score;
    std::uint64_t hash;
};

// The journal's game, from start-up to its last frame, unseen.
Outcome PlayHeadless(const JournalHeader& header, JournalReader reader)
{
    const KitMode before = KitMode_Get();
    KitMode_Set(KitMode::Headless);
    SdlImages_Headless(true);
    ReplayFile_RefuseImages(header.missingImages, SdlImages_Refuse);
    Outcome outcome{0, 0};
    if (Kelmo_Start() == 0) {
        // Start-up loads the images but leaves the rest of the game as an earlier run in
        // this process left it (the journal before this one): back to a fresh start.
        Kelmo_Restart();
        Kit_SeedRandom(header.seed);
        for (int pad; (pad = Journal_NextPad(reader)) >= 0;) {
            SdlInput_ReplayPad(pad);
            Kelmo_Frame();
        }
        outcome = Outcome{Kelmo_Score(), Kelmo_StateHash()};
        Kelmo_End();
    }
    KitMode_Set(before);
    return outcome;
}

// One journal: true when its game was played (kept or not).
bool KeepOne(const UserFolder& folder, const char* name)
{
    JournalFile journal;
    if (!JournalFile_Take(folder, name, journal)) {
        return false;
    }
    std::vector<unsigned char> bytes;
    UserFileError error;
    JournalHeader header;
    JournalReader reader;
    ReplayError problem;
    switch (ReplayStore_ReadJournal(journal, bytes, header, reader, error, problem)) {
    case ReplayStoreJournal::Unreadable:
        std::fprintf(stderr, "kelmo: %s/%s: a journal left by an earlier game cannot be read: %s; removed\n",
                     folder.path, name, error.text);
        JournalFile_Remove(folder, journal);
        return false;
    case ReplayStoreJournal::NotAJournal:
        std::fprintf(stderr, "kelmo: %s/%s: %s; removed\n", folder.path, name, problem.text);
        JournalFile_Remove(folder, journal);
        return false;
    case ReplayStoreJournal::Read:
        break;
    }
    if (header.rules != static_cast<std::uint32_t>(Kelmo_RulesVersion())) {
        std::fprintf(stderr, "kelmo: %s/%s: a journal of a game under rules %u, which this build (rules %d) cannot "
                     "replay; removed\n", folder.path, name, header.rules, Kelmo_RulesVersion());
        JournalFile_Remove(folder, journal);
        return false;
    }
    // Killed before its first batch: nothing to watch.
    if (reader.frames == 0) {
        JournalFile_Remove(folder, journal);
        return false;
    }
    const Outcome outcome = PlayHeadless(header, reader);
    std::string kept;
    if (!ReplayStore_KeepJournal(folder, header, reader, outcome.score, outcome.hash, kept, error)) {
        // Kept for a later start, when there may be room.
        std::fprintf(stderr, "kelmo: the replay of an earlier game is not kept yet: %s\n", error.text);
        JournalFile_Close(journal);
        return true;
    }
    JournalFile_Remove(folder, journal);
    return true;
}

} // namespace

int LeftJournals_Keep(const UserFolder& folder)
{
    UserFiles_RemoveLeftovers(folder);
    int played = 0;
    for (const std::string& name : UserFiles_List(folder, JournalFile_Suffix)) {
        played += KeepOne(folder, name.c_str()) ? 1 : 0;
    }
    return played;
}
