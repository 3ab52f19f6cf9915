/*
 * Gathers a run's pad changes and hands them to the sink in batches. After JournalWriter_Start,
 * JournalWriter_Frame adds a record when the pad changes and calls JournalWriter_Flush when a
 * batch is due; the flush closes it with a count and empties it. A sink that returns false clears
 * `active`, and later frames are then ignored until the next start.
 */
#include "platform/replay/journal_writer.h"

#include "platform/kit_game.h"
#include "platform/replay/replay_file.h"

void JournalWriter_Start(JournalWriter& writer, JournalSink sink, void* context)
{
    writer.sink = sink;
    writer.context = context;
    writer.active = true;
    writer.frames = 0;
    writer.batchStart = 0;
    writer.lastPad = 0;
    writer.batchRecords = 0;
    writer.capped = false;
}

bool JournalWriter_Flush(JournalWriter& writer)
{
    if (!writer.active) {
        return false;
    }
    // A run with 0 frames does not stop here: its flush writes a count of 0.
    if (writer.batchRecords == 0 && writer.frames == writer.batchStart && writer.frames > 0) {
        return true;
    }
    Journal_PutCount(writer.batch + writer.batchRecords * Journal_RecordSize, writer.frames);
    ++writer.batchRecords;
    const bool written = writer.sink(writer.context, writer.batch, writer.batchRecords * Journal_RecordSize);
    writer.batchRecords = 0;
    writer.batchStart = writer.frames;
    writer.active = written;
    return written;
}

void JournalWriter_Frame(JournalWriter& writer, int pad)
{
    if (!writer.active || writer.capped) {
        return;
    }
    if (writer.frames == ReplayFile_FrameCap) {
        writer.capped = true;
        writer.cappedScore = Kelmo_Score();
        writer.cappedHash = Kelmo_StateHash();
        JournalWriter_Flush(writer);
        return;
    }
    if (pad != writer.lastPad) {
        Journal_PutChange(writer.batch + writer.batchRecords * Journal_RecordSize, writer.frames, pad);
        ++writer.batchRecords;
        writer.lastPad = pad;
    }
    ++writer.frames;
    // `batchStart` stays 0 until a batch with frames has gone out, so without other flushes the
    // batches end at frames 30, 330 and 630. 300 frames make at most 300 changes, which leaves
    // room for the count among the 602 records.
    const std::uint32_t batchFrames = writer.batchStart == 0 ? JournalWriter_FirstBatchFrames : JournalWriter_BatchFrames;
    if (writer.frames - writer.batchStart >= batchFrames
        || writer.batchRecords >= JournalWriter_BatchRecords / 2) {
        JournalWriter_Flush(writer);
    }
}

int JournalWriter_Score(const JournalWriter& writer)
{
    return writer.capped ? writer.cappedScore : Kelmo_Score();
}

std::uint64_t JournalWriter_Hash(const JournalWriter& writer)
{
    return writer.capped ? writer.cappedHash : Kelmo_StateHash();
}
