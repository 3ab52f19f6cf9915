/*
 * Codes a game's pad states as a list of changes: how many frames since the last one, then which
 * bits moved. Frames that repeat the pad add no change, and a last gap reaching the frame count
 * marks the end. PadCoding holds the models, the context and the last change; writer and reader
 * must update it in the same order, or what follows is misread. The reader works one change ahead:
 * ReplayPads_StartReading decodes the first, and ReplayPads_Read fetches the next as it applies
 * one.
 */
#include "platform/replay/replay_pads.h"

namespace {

constexpr int ManyContext = 32; // the last change moved several bits (or there was none)
constexpr int HighBits = 3;

void ResetCoding(PadCoding& coding)
{
    coding = PadCoding{};
    // Goes over all the models as one run of BitModel, so PadModels must hold nothing else and
    // gapLength must come first.
    BitModel* model = &coding.models.gapLength[0][0];
    for (std::size_t i = 0; i < sizeof coding.models / sizeof(BitModel); ++i)
        model[i] = RangeCoder_Even;
    coding.context = ManyContext;
}

int BitCount(unsigned bits)
{
    int count = 0;
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

int TopBit(std::uint32_t value)
{
    int top = 0;
    while (value >> (top + 1) != 0)
        ++top;
    return top;
}

// A change at `frame` from pad `before` to `after`: the next change's context is which bit
// it moved and whether that bit was pressed.
void NoteChange(PadCoding& coding, std::int64_t frame, int before, int after)
{
    const unsigned changed = static_cast<unsigned>(before ^ after);
    const int pressed = (after & ~before) != 0 ? 1 : 0;
    // Bit 4 pressed gives 9 and released gives 8. When several bits move, 33 means at least one
    // was pressed, 32 that none was.
    coding.context = BitCount(changed) == 1 ? TopBit(changed) * 2 + pressed : ManyContext + pressed;
    coding.lastChange = frame;
}

void EncodeGap(RangeEncoder& coder, PadModels& models, int context, std::uint32_t gap)
{
    // The gap is at least 1, so its top bit is implied by the length and not coded. For 37 (100101
    // in binary) the length is 5, the next three bits, 001, go through a tree, and the last two,
    // 01, each use the model for their place.
    const int length = TopBit(gap);
    RangeCoder_EncodeTree(coder, models.gapLength[context], 5, static_cast<unsigned>(length));
    const int high = length < HighBits ? length : HighBits;
    RangeCoder_EncodeTree(coder, models.gapHigh[length], high, gap >> (length - high) & ((1u << high) - 1));
    for (int i = length - high - 1; i >= 0; --i)
        RangeCoder_EncodeBit(coder, models.gapLow[i], gap >> i & 1);
}

void EncodeChange(PadWriter& writer, int pad)
{
    PadCoding& coding = writer.coding;
    PadModels& models = coding.models;
    const std::int64_t frame = coding.frames;
    EncodeGap(writer.coder, models, coding.context, static_cast<std::uint32_t>(frame - coding.lastChange));
    const unsigned changed = static_cast<unsigned>(coding.pad ^ pad);
    const bool single = BitCount(changed) == 1;
    RangeCoder_EncodeBit(writer.coder, models.single[coding.context], single ? 0 : 1);
    if (single) {
        RangeCoder_EncodeTree(writer.coder, models.index[coding.context], 4, static_cast<unsigned>(TopBit(changed)));
    } else {
        for (int i = 0; i < 16; ++i)
            RangeCoder_EncodeBit(writer.coder, models.several[i], changed >> i & 1);
    }
    // After the coding above, since the decoder picks its models by the old context, before it
    // knows this change.
    NoteChange(coding, frame, coding.pad, pad);
    coding.pad = pad;
}

bool Fail(PadReader& reader, const char* format, std::uint64_t frame)
{
    reader.failed = true;
    ReplayError_Set(reader.error, format, ReplayError_Count(frame).text);
    return false;
}

// Decodes the change after the last one: its frame into nextChange (the frame count for
// the end of the data) and its pad into nextPad.
bool DecodeChange(PadReader& reader)
{
    PadCoding& coding = reader.coding;
    PadModels& models = coding.models;
    RangeDecoder& coder = reader.coder;
    // Frames are counted from 1 in what a person reads.
    const std::uint64_t after = static_cast<std::uint64_t>(coding.lastChange + 1);
    const int length = static_cast<int>(RangeCoder_DecodeTree(coder, models.gapLength[coding.context], 5));
    // Five bits can give a length up to 31, so it is checked before it picks a row of gapHigh.
    if (length >= ReplayPads_GapBits && coding.lastChange < 0) {
        reader.failed = true;
        ReplayError_Set(reader.error, "pad data is corrupt: it starts with a gap of over 4 million frames");
        return false;
    }
    if (length >= ReplayPads_GapBits)
        return Fail(reader, "pad data is corrupt: a gap of over 4 million frames after frame %s", after);
    const int high = length < HighBits ? length : HighBits;
    // Puts the implied top bit back: for 37, 8 | 1 = 9, then the bits 0 and 1 make 18 and 37.
    std::uint32_t gap = (1u << high | RangeCoder_DecodeTree(coder, models.gapHigh[length], high));
    for (int i = length - high - 1; i >= 0; --i)
        gap = gap << 1 | RangeCoder_DecodeBit(coder, models.gapLow[i]);
    const std::int64_t frame = coding.lastChange + gap;
    if (frame > reader.frames)
        return Fail(reader, "pad data runs on past the last frame (%s)", reader.frames);
    // Frames are numbered from 0, so no change can fall on the frame count itself; a gap that
    // lands there is the end, and the data must end there too.
    if (frame == reader.frames) {
        if (coder.next > coder.size)
            return Fail(reader, "pad data is cut short (it ends before frame %s)", reader.frames);
        if (coder.next < coder.size) {
            reader.failed = true;
            ReplayError_Set(reader.error, "pad data has %s bytes after its end",
                            ReplayError_Count(coder.size - coder.next).text);
            return false;
        }
        if (!RangeCoder_EndedCleanly(coder))
            return Fail(reader, "pad data does not end cleanly after frame %s", reader.frames);
        reader.nextChange = frame;
        return true;
    }
    unsigned changed = 0;
    if (RangeCoder_DecodeBit(coder, models.single[coding.context]) == 0) {
        changed = 1u << RangeCoder_DecodeTree(coder, models.index[coding.context], 4);
    } else {
        for (int i = 0; i < 16; ++i)
            changed |= RangeCoder_DecodeBit(coder, models.several[i]) << i;
        // A move of one bit must use the single form, and no move is no change, so a game has just
        // one coding.
        if (BitCount(changed) < 2)
            return Fail(reader, "pad data is corrupt: a change of several keys that changes fewer at frame %s",
                        static_cast<std::uint64_t>(frame + 1));
    }
    // Past the end the decoder reads zeros, so a change decoded from them may look sound; it is
    // refused before it is kept.
    if (coder.next > coder.size)
        return Fail(reader, "pad data is cut short at frame %s", static_cast<std::uint64_t>(frame + 1));
    // coding.pad stays the pad of the frames before the change until they are read.
    reader.nextChange = frame;
    reader.nextPad = coding.pad ^ static_cast<int>(changed);
    NoteChange(coding, frame, coding.pad, reader.nextPad);
    return true;
}

} // namespace

void ReplayPads_StartWriting(PadWriter& writer)
{
    ResetCoding(writer.coding);
    RangeCoder_StartEncoding(writer.coder);
    writer.finished = false;
}

void ReplayPads_Write(PadWriter& writer, int pad)
{
    if (writer.coding.frames == ReplayPads_MaxFrames)
        return;
    pad &= ReplayPads_Mask;
    if (pad != writer.coding.pad)
        EncodeChange(writer, pad);
    ++writer.coding.frames;
}

void ReplayPads_FinishWriting(PadWriter& writer)
{
    PadCoding& coding = writer.coding;
    EncodeGap(writer.coder, coding.models, coding.context, static_cast<std::uint32_t>(coding.frames - coding.lastChange));
    RangeCoder_FinishEncoding(writer.coder);
    writer.finished = true;
}

bool ReplayPads_StartReading(PadReader& reader, const std::uint8_t* data, std::size_t size, std::uint32_t frames)
{
    ResetCoding(reader.coding);
    reader.frames = frames;
    reader.failed = false;
    reader.error = ReplayError{};
    if (!RangeCoder_StartDecoding(reader.coder, data, size)) {
        reader.failed = true;
        ReplayError_Set(reader.error, "pad data is corrupt at its start");
        return false;
    }
    return DecodeChange(reader);
}

int ReplayPads_Read(PadReader& reader)
{
    PadCoding& coding = reader.coding;
    // -1 stands for both the end and a failure; reader.failed tells them apart.
    if (reader.failed || coding.frames >= reader.frames)
        return -1;
    // A fault in the next change already fails this frame. After the last change, nextChange is
    // the frame count, which the test above keeps from being reached.
    if (coding.frames == reader.nextChange) {
        coding.pad = reader.nextPad;
        if (!DecodeChange(reader))
            return -1;
    }
    ++coding.frames;
    return coding.pad;
}

bool ReplayPads_Check(const std::uint8_t* data, std::size_t size, std::uint32_t frames, ReplayError& error)
{
    PadReader reader;
    bool ok = ReplayPads_StartReading(reader, data, size, frames);
    // Reading each frame decodes every change and the end mark. Changes touch only the low 16
    // bits, so a pad does not come out negative and a value below 0 means failure.
    for (std::uint32_t frame = 0; ok && frame < frames; ++frame)
        ok = ReplayPads_Read(reader) >= 0;
    if (!ok)
        error = reader.error;
    return ok;
}
