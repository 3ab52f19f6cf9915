// The journal of a run: its replay while the run goes on, appended to its file in batches
// every few seconds, so a run that is killed loses at most its last few seconds. When the
// run ends, or at the next start after a killed run, the journal becomes a replay file.
//
// Little-endian throughout:
//   0  4  magic "KELJ"
//   4  1  version (1)
//   5  1  the images that failed to load (bits as in a replay file's header)
//   6  2  the rules version the run plays
//   8  4  the random source's seed
//  12  4  0
//  16  8  when the run started: seconds since 1970-01-01 UTC (signed)
//  24  .. records of 8 bytes: frame (4), pad (2), kind (2)
//         kind 1, a change: from frame `frame` on (counted from 0) the pad is `pad`
//         kind 2, a count:  `frame` frames have run; pad 0
// Every batch ends with a count, and a journal holds the frames up to its last count. A
// record cut short or one that does not follow from those before it (a write torn by a
// crash, a tail of zeros) ends the journal there.
#pragma once

#include "platform/replay/replay_error.h"
#include "platform/replay/replay_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t Journal_HeaderSize = 24;
constexpr std::size_t Journal_RecordSize = 8;
// A journal no run could write past: a change every frame up to the frame cap, and a count
// for every batch. A reader refuses a longer file before reading it.
constexpr std::size_t Journal_SizeCap =
    Journal_HeaderSize + Journal_RecordSize * (2 * static_cast<std::size_t>(ReplayFile_FrameCap) + 16);

struct JournalHeader {
    std::uint8_t missingImages = 0;
    std::uint32_t rules = 0;
    std::uint32_t seed = 0;
    std::int64_t startedAt = 0;
};

void Journal_PutHeader(const JournalHeader& header, std::uint8_t* at);
void Journal_PutChange(std::uint8_t* at, std::uint32_t frame, int pad);
void Journal_PutCount(std::uint8_t* at, std::uint32_t frames);

// A journal being read: its frames' pad states, one frame at a time.
struct JournalReader {
    const std::uint8_t* records = nullptr;
    std::size_t recordCount = 0;   // the records up to and with the last count
    std::uint32_t frames = 0;      // frames the journal holds
    std::size_t next = 0;          // next record
    std::uint32_t frame = 0;       // frames handed out
    int pad = 0;
};

// Reads the header and finds how far the records hold together. False, with `error` set,
// when the header is not a journal's. The bytes must stay alive while they are read.
bool Journal_Read(const std::uint8_t* bytes, std::size_t size, JournalHeader& header, JournalReader& reader,
                  ReplayError& error);
// The next frame's pad, or -1 once every frame has been handed out.
int Journal_NextPad(JournalReader& reader);
// The replay file of a journal's frames, which came to that score and hash: its header
// goes to `replay`, its bytes to `bytes`. False, with `error` set, past the caps.
bool Journal_MakeReplay(const JournalHeader& header, JournalReader reader, int score, std::uint64_t hash,
                        ReplayHeader& replay, std::vector<std::uint8_t>& bytes, ReplayError& error);
