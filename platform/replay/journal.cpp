/*
 * Writes and reads the bytes of a run's journal. The Put functions lay a header or one record at
 * the place given, and the caller sees to the room and the order. Journal_Read checks the header
 * and walks the records once to find the last count that holds; Journal_NextPad then hands out one
 * pad per frame up to that count without checking again. Journal_MakeReplay draws every frame left
 * in its reader and passes the pads to the replay coder.
 */
#include "platform/replay/journal.h"
#include "platform/replay/little_endian.h"
#include "platform/replay/replay_pads.h"

#include <cstring>

namespace {

const std::uint8_t Magic[4] = {'K', 'E', 'L', 'J'};
constexpr int Version = 1;
constexpr unsigned KindChange = 1;
constexpr unsigned KindCount = 2;

void PutRecord(std::uint8_t* at, std::uint32_t frame, int pad, unsigned kind)
{
    LittleEndian_Put(at, frame, 4);
    LittleEndian_Put(at + 4, static_cast<std::uint32_t>(pad) & ReplayPads_Mask, 2);
    LittleEndian_Put(at + 6, kind, 2);
}

} // namespace

void Journal_PutHeader(const JournalHeader& header, std::uint8_t* at)
{
    std::memcpy(at, Magic, 4);
    at[4] = Version;
    at[5] = header.missingImages;
    LittleEndian_Put(at + 6, header.rules, 2);
    LittleEndian_Put(at + 8, header.seed, 4);
    LittleEndian_Put(at + 12, 0, 4);
    LittleEndian_Put(at + 16, static_cast<std::uint64_t>(header.startedAt), 8);
}

void Journal_PutChange(std::uint8_t* at, std::uint32_t frame, int pad)
{
    PutRecord(at, frame, pad, KindChange);
}

void Journal_PutCount(std::uint8_t* at, std::uint32_t frames)
{
    PutRecord(at, frames, 0, KindCount);
}

bool Journal_Read(const std::uint8_t* bytes, std::size_t size, JournalHeader& header, JournalReader& reader,
                  ReplayError& error)
{
    reader = JournalReader{};
    if (size < Journal_HeaderSize || std::memcmp(bytes, Magic, 4) != 0) {
        ReplayError_Set(error, "not a Kelmo journal");
        return false;
    }
    if (bytes[4] != Version) {
        ReplayError_Set(error, "journal version %d is not one this build reads (%d)", bytes[4], Version);
        return false;
    }
    header.missingImages = bytes[5];
    header.rules = static_cast<std::uint32_t>(LittleEndian_Get(bytes + 6, 2));
    header.seed = static_cast<std::uint32_t>(LittleEndian_Get(bytes + 8, 4));
    header.startedAt = static_cast<std::int64_t>(LittleEndian_Get(bytes + 16, 8));
    if (header.missingImages >> ReplayFile_ImageCount != 0) {
        ReplayError_Set(error, "journal header is corrupt (image bits 0x%02x)", header.missingImages);
        return false;
    }

    // How far the records follow from each other: changes in frame order, each after the
    // last count and changing the pad; counts that never go back and cover the changes.
    reader.records = bytes + Journal_HeaderSize;
    // The division drops a record cut short: a file of 44 bytes has 20 after its header, which is
    // 2 whole records.
    const std::size_t available = (size - Journal_HeaderSize) / Journal_RecordSize;
    std::int64_t lastChange = -1;
    std::uint32_t counted = 0;
    int pad = 0;
    for (std::size_t i = 0; i < available; ++i) {
        const std::uint8_t* at = reader.records + i * Journal_RecordSize;
        const auto frame = static_cast<std::uint32_t>(LittleEndian_Get(at, 4));
        const int value = static_cast<int>(LittleEndian_Get(at + 4, 2));
        const unsigned kind = static_cast<unsigned>(LittleEndian_Get(at + 6, 2));
        // A count of 30 covers frames 0 to 29, so a change at frame 30 may follow it, and the next
        // count must then be at least 31 to cover that change. The pad starts at 0, as the
        // writer's does, so a first change to 0 ends the walk.
        if (kind == KindChange && frame >= counted && static_cast<std::int64_t>(frame) > lastChange && value != pad
            && frame < ReplayFile_FrameCap) {
            lastChange = frame;
            pad = value;
        } else if (kind == KindCount && value == 0 && frame >= counted && static_cast<std::int64_t>(frame) > lastChange
                   && frame <= ReplayFile_FrameCap) {
            // Only a count moves the reader's end, so changes after the last one are left out.
            // With no count at all the read still succeeds, with 0 frames.
            counted = frame;
            reader.recordCount = i + 1;
            reader.frames = frame;
        } else {
            break;
        }
    }
    return true;
}

// Take a change to 16 at frame 0, a count of 30, a change to 0 at frame 30 and a count of 40:
// calls 1 to 30 return 16, calls 31 to 40 return 0, and the next gives -1. The loop is needed
// because a count and a change can stand at the same frame, and both must be passed before that
// frame's pad is known.
int Journal_NextPad(JournalReader& reader)
{
    if (reader.frame >= reader.frames) {
        return -1;
    }
    while (reader.next < reader.recordCount) {
        const std::uint8_t* at = reader.records + reader.next * Journal_RecordSize;
        if (LittleEndian_Get(at + 6, 2) == KindChange && LittleEndian_Get(at, 4) <= reader.frame) {
            reader.pad = static_cast<int>(LittleEndian_Get(at + 4, 2));
            ++reader.next;
        } else if (LittleEndian_Get(at + 6, 2) == KindCount && LittleEndian_Get(at, 4) <= reader.frame) {
            ++reader.next;
        } else {
            break;
        }
    }
    ++reader.frame;
    return reader.pad;
}

// `reader` comes by value, so the caller's own place in the journal stays put. The score and hash
// must come from the caller, since a journal keeps neither. `pads` is one static object shared by
// every call, so two calls must not overlap.
bool Journal_MakeReplay(const JournalHeader& header, JournalReader reader, int score, std::uint64_t hash,
                        ReplayHeader& replay, std::vector<std::uint8_t>& bytes, ReplayError& error)
{
    // Its coder's models are large for a stack.
    static PadWriter pads;
    ReplayPads_StartWriting(pads);
    for (int pad; (pad = Journal_NextPad(reader)) >= 0;) {
        ReplayPads_Write(pads, pad);
    }
    ReplayPads_FinishWriting(pads);
    replay = ReplayHeader{};
    replay.missingImages = header.missingImages;
    replay.rules = header.rules;
    replay.seed = header.seed;
    replay.score = score;
    replay.hash = hash;
    replay.playedAt = header.startedAt;
    replay.frames = pads.coding.frames;
    return ReplayFile_Write(replay, pads, bytes, error);
}
