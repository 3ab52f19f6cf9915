// Turns the frames of a run into its journal (journal.h) as they are played: a record for
// each change of the pad, half a second of frames in, then every five seconds of frames (or
// sooner, when the memory set aside for them is half full) the batch so far with a count at its end, handed to the
// kit's sink in one piece. The kit's sink keeps it: a plain write to the journal's file on
// the desktop, the page's store in a browser.
//
// A frame only appends to the batch, a fixed array: nothing is allocated, and nothing waits
// for the sink but the one call a batch.
#pragma once

#include "platform/replay/journal.h"

#include <cstddef>
#include <cstdint>

// Frames between two batches: five seconds of play.
constexpr std::uint32_t JournalWriter_BatchFrames = 5 * 60;
// The first batch comes sooner, so that a run killed on its title screen still leaves a
// journal with frames in it: half a second.
constexpr std::uint32_t JournalWriter_FirstBatchFrames = 30;
// A batch holds at most a change a frame and its count; it goes out once half full.
constexpr std::size_t JournalWriter_BatchRecords = 2 * (JournalWriter_BatchFrames + 1);

// Keeps one batch of records; false when it could not (the writer then stops).
using JournalSink = bool (*)(void* context, const std::uint8_t* records, std::size_t size);

struct JournalWriter {
    JournalSink sink = nullptr;
    void* context = nullptr;
    bool active = false;
    std::uint32_t frames = 0;     // frames recorded
    std::uint32_t batchStart = 0; // frames recorded before this batch
    int lastPad = 0;
    std::size_t batchRecords = 0;
    std::uint8_t batch[JournalWriter_BatchRecords * Journal_RecordSize];
    // At the frame cap recording stops, with the score and hash of that frame.
    bool capped = false;
    int cappedScore = 0;
    std::uint64_t cappedHash = 0;
};

// Starts recording a run whose journal header the kit has already kept.
void JournalWriter_Start(JournalWriter& writer, JournalSink sink, void* context);
// After each pass whose frame body ran: the pad state that body saw.
void JournalWriter_Frame(JournalWriter& writer, int pad);
// Hands over what the batch holds so far, with a count: the journal then holds every frame
// recorded. Nothing when nothing is new. False when the sink failed (or had failed before).
bool JournalWriter_Flush(JournalWriter& writer);
// The score and hash the journal's last frame came to: the game's now, or the frame cap's.
int JournalWriter_Score(const JournalWriter& writer);
std::uint64_t JournalWriter_Hash(const JournalWriter& writer);
