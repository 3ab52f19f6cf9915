#include "platform/desktop/replay_store.h"

#include "platform/replay/replay_pads.h"

#include <cstdio>
#include <ctime>

namespace {

// A replay's header holds when it was played at bytes 32 to 39.
constexpr std::size_t PlayedAtOffset = 32;

bool LocalTime(std::int64_t seconds, std::tm& out)
{
    const std::time_t when = static_cast<std::time_t>(seconds);
#if defined(_WIN32)
    return localtime_s(&out, &when) == 0;
#else
    return localtime_r(&when, &out) != nullptr;
#endif
}

} // namespace

bool ReplayStore_Open(UserFolder& folder, UserFileError& error)
{
    return UserFiles_Open(folder, UserPlace::Data, "replays", error);
}

std::string ReplayStore_Name(const ReplayHeader& header, int attempt)
{
    std::tm when{};
    char date[32] = "undated";
    if (LocalTime(header.playedAt, when)) {
        std::strftime(date, sizeof date, "%Y-%m-%d_%H-%M-%S", &when);
    }
    char name[96];
    if (attempt <= 1) {
        std::snprintf(name, sizeof name, "%s_score-%d%s", date, header.score, ReplayStore_Suffix);
    } else {
        std::snprintf(name, sizeof name, "%s_score-%d_%d%s", date, header.score, attempt, ReplayStore_Suffix);
    }
    return name;
}

bool ReplayStore_Keep(const UserFolder& folder, const ReplayHeader& header, const std::vector<std::uint8_t>& bytes,
                      std::string& name, UserFileError& error)
{
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        name = ReplayStore_Name(header, attempt);
        const UserWrite written = UserFiles_Write(folder, name.c_str(), bytes.data(), bytes.size(), false, error);
        if (written == UserWrite::Done) {
            return true;
        }
        if (written == UserWrite::Failed) {
            return false;
        }
    }
    UserFiles_Say(error, "%s: a thousand replays already share the name %s", folder.path,
                  ReplayStore_Name(header, 1).c_str());
    return false;
}

bool ReplayStore_KeepJournal(const UserFolder& folder, const JournalHeader& journal, JournalReader reader, int score,
                             std::uint64_t hash, std::string& name, UserFileError& error)
{
    static PadWriter pads;
    ReplayPads_StartWriting(pads);
    for (int pad; (pad = Journal_NextPad(reader)) >= 0;) {
        ReplayPads_Write(pads, pad);
    }
    ReplayPads_FinishWriting(pads);
    ReplayHeader header;
    header.missingImages = journal.missingImages;
    header.rules = journal.rules;
    header.seed = journal.seed;
    header.score = score;
    header.hash = hash;
    header.playedAt = journal.startedAt;
    std::vector<std::uint8_t> bytes;
    ReplayError problem;
    if (!ReplayFile_Write(header, pads, bytes, problem)) {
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
    for (const std::string& candidate : UserFiles_List(folder, ReplayStore_Suffix)) {
        if (!UserFiles_Read(folder, candidate.c_str(), ReplayFile_SizeCap, bytes, ignored)
            || bytes.size() < ReplayFile_MinSize || bytes[0] != 'K' || bytes[1] != 'E' || bytes[2] != 'L'
            || bytes[3] != 'R') {
            continue;
        }
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i) {
            value = value << 8 | bytes[PlayedAtOffset + static_cast<std::size_t>(i)];
        }
        const auto playedAt = static_cast<std::int64_t>(value);
        if (!found || playedAt > latest || (playedAt == latest && candidate > name)) {
            found = true;
            latest = playedAt;
            name = candidate;
        }
    }
    return found;
}
