/*
 * Builds damaged replays in memory from one good file and pairs each with the message its reader
 * must give. BadReplays_Make copies the good bytes, has the small byte helpers apply a fault, and
 * appends the result to its list. Some faults leave the checksum stale; others are sealed again,
 * so that a reader gets past the checksum and has to find the fault behind it. The expected
 * messages therefore also settle which of the reader's checks has to answer first.
 */
#include "tests/replay/bad_replays.h"

#include "platform/replay/range_coder.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_pads.h"

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first: 0x0102 with a size of 2 is stored as 02 01. The bytes are overwritten in place
// and the vector does not grow, so offset + size must already lie inside it.
void Put(Bytes& bytes, std::size_t offset, int size, std::uint64_t value)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Reseal(Bytes& bytes)
{
    // The size goes in before the checksum, because the checksum covers everything up to the last
    // four bytes, this field included.
    Put(bytes, 8, 4, bytes.size());
    Put(bytes, bytes.size() - 4, 4, ReplayFile_Crc32(bytes.data(), bytes.size() - 4));
}

// The good file's header with other pad data, sealed.
Bytes WithPads(const Bytes& good, const Bytes& pads, std::uint32_t frames)
{
    // The last 4 bytes are room for the checksum; they stay zero until Reseal fills them.
    Bytes bytes(ReplayFile_HeaderSize + pads.size() + 4);
    std::copy(good.begin(), good.begin() + ReplayFile_HeaderSize, bytes.begin());
    std::copy(pads.begin(), pads.end(), bytes.begin() + ReplayFile_HeaderSize);
    Put(bytes, 16, 4, frames);
    Reseal(bytes);
    return bytes;
}

Bytes PadsOf(const Bytes& good)
{
    // Needs at least a header and a checksum in the file, or the two iterators would cross.
    return Bytes(good.begin() + ReplayFile_HeaderSize, good.end() - 4);
}

// Pad data for `frames` frames of no key at all: a single gap to the end.
Bytes IdlePads(std::uint32_t frames)
{
    PadWriter writer;
    ReplayPads_StartWriting(writer);
    for (std::uint32_t i = 0; i < frames; ++i)
        ReplayPads_Write(writer, 0);
    ReplayPads_FinishWriting(writer);
    return writer.coder.bytes;
}

// Pad data whose first gap is 2^30 frames long: as a coder fresh from its start would code it.
Bytes HugeGapPads()
{
    RangeEncoder coder;
    RangeCoder_StartEncoding(coder);
    BitModel tree[32];
    // Each model is set to even odds before coding, the state a decoder also has to start from for
    // the bits to agree.
    for (BitModel& model : tree)
        model = RangeCoder_Even;
    RangeCoder_EncodeTree(coder, tree, 5, 30);
    RangeCoder_FinishEncoding(coder);
    return coder.bytes;
}

Bytes Flipped(Bytes bytes, std::size_t at, int bit)
{
    // The vector came in by value, so the caller's good file is left as it was.
    bytes[at] ^= static_cast<std::uint8_t>(1 << bit);
    return bytes;
}

} // namespace

void BadReplays_SetField(std::vector<std::uint8_t>& bytes, int offset, int size, std::uint64_t value)
{
    Put(bytes, static_cast<std::size_t>(offset), size, value);
    // Unlike Reseal, this leaves the size field alone, so a case can put a wrong size there and
    // still carry a matching checksum.
    Put(bytes, bytes.size() - 4, 4, ReplayFile_Crc32(bytes.data(), bytes.size() - 4));
}

std::vector<BadReplay> BadReplays_Make(const std::vector<std::uint8_t>& good, std::uint32_t rules)
{
    const std::string size = std::to_string(good.size());
    // The last byte is widened to unsigned before its shift, since a value of 0x80 or more moved
    // up by 24 would not fit a signed int.
    const std::uint32_t frames = good[16] | good[17] << 8 | good[18] << 16 | static_cast<std::uint32_t>(good[19]) << 24;
    std::vector<BadReplay> cases;
    auto add = [&](const char* name, Bytes bytes, std::string message) {
        cases.push_back(BadReplay{name, std::move(bytes), std::move(message)});
    };
    auto field = [&](int offset, int fieldSize, std::uint64_t value) {
        Bytes bytes = good;
        BadReplays_SetField(bytes, offset, fieldSize, value);
        return bytes;
    };

    add("empty", {}, "empty file, not a Kelmo replay");
    add("other_magic", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, "not a Kelmo replay (bad magic)");
    add("pad_lines", Bytes{'1', '6', '\n', '0', '\n'}, "not a Kelmo replay (bad magic)");
    // Three bytes that agree with the magic as far as they go count as a cut file, not as a
    // foreign one.
    add("cut_in_magic", Bytes(good.begin(), good.begin() + 3), "cut short at byte 3, inside its 40-byte header");
    add("cut_in_header", Bytes(good.begin(), good.begin() + 20), "cut short at byte 20, inside its 40-byte header");
    add("cut", Bytes(good.begin(), good.begin() + 57), "cut short at byte 57 of " + size);
    add("cut_by_one", Bytes(good.begin(), good.end() - 1),
        "cut short at byte " + std::to_string(good.size() - 1) + " of " + size);
    // The three flips land in the pad data, the seed and the stored checksum itself; none is
    // sealed again, so the checksum has to catch them.
    add("flipped_pad_bit", Flipped(good, ReplayFile_HeaderSize + 5, 3), "checksum mismatch");
    add("flipped_seed_bit", Flipped(good, 12, 0), "checksum mismatch");
    add("flipped_checksum_bit", Flipped(good, good.size() - 1, 7), "checksum mismatch");
    Bytes longer = good;
    longer.insert(longer.end(), {'x', 'y', 'z'});
    add("bytes_after_the_end", longer, "3 bytes after its end (byte " + size + ")");
    Bytes future = good;
    // The checksum is now stale, yet the version is what must be reported: a reader has to look at
    // the version first.
    future[4] = 7;
    add("future_format", future, "format version 7 is newer than this build reads (1)");
    Bytes zero = good;
    zero[4] = 0;
    add("format_zero", zero, "format version 0 is not one this build reads (1)");
    add("other_rules", field(6, 2, rules + 1),
        "this replay needs rules " + std::to_string(rules + 1) + "; this build plays rules " + std::to_string(rules));
    add("frames_past_the_cap", field(16, 4, 9999999), "9,999,999 frames is past the cap of 2,160,000");
    add("one_frame_past_the_cap", field(16, 4, ReplayFile_FrameCap + 1), "2,160,001 frames is past the cap of 2,160,000");
    // The real length is unchanged; 10 is less than the 40-byte header alone, so the header is
    // blamed rather than the file's length.
    add("size_field_too_small", field(8, 4, 10), "header is corrupt (it gives a size of 10 bytes)");
    add("size_field_past_the_cap", field(8, 4, 0xFFFFFFFF), "header is corrupt (it gives a size of 4,294,967,295 bytes)");
    add("size_field_larger", field(8, 4, good.size() + 100),
        "cut short at byte " + size + " of " + std::to_string(good.size() + 100));
    add("unknown_image_bit", field(5, 1, 0x40), "header is corrupt (image bits 0x40)");
    // One byte over the cap, with a good header in front, so that the length alone is the reason
    // to refuse.
    Bytes huge(ReplayFile_SizeCap + 1, 0);
    std::copy(good.begin(), good.end(), huge.begin());
    add("past_the_size_cap", huge, "file is over 1 MiB");

    // Pad data with a good checksum: what a stranger can make on purpose.
    add("bomb_claims_more_frames", WithPads(good, IdlePads(ReplayFile_FrameCap), 1000),
        "pad data runs on past the last frame (1,000)");
    add("bomb_huge_gap", WithPads(good, HugeGapPads(), ReplayFile_FrameCap),
        "pad data is corrupt: it starts with a gap of over 4 million frames");
    // The header promises 20 frames but the data ends after 10. Frames are counted from 1 in the
    // message, so the first one lacking is 11.
    add("pads_hold_fewer_frames", WithPads(good, IdlePads(10), 20), "pad data is cut short at frame 11");
    Bytes pads = PadsOf(good);
    add("no_pad_data", WithPads(good, {}, frames), "pad data is cut short at frame 1");
    // The message stops before the frame number, which depends on the good file's data; the codec
    // test compares just this much of the reader's line.
    add("pads_cut", WithPads(good, Bytes(pads.begin(), pads.end() - 2), frames), "pad data is cut short");
    Bytes padded = pads;
    padded.insert(padded.end(), {0, 0, 0});
    add("pads_with_bytes_after", WithPads(good, padded, frames), "pad data has 3 bytes after its end");
    Bytes untidy = pads;
    // Changes the lowest bit of the last byte and keeps the length, so the fault is in how the
    // coding ends, not in how long it is.
    untidy.back() ^= 1;
    add("pads_ending_untidily", WithPads(good, untidy, frames), "pad data does not end cleanly");
    Bytes start = pads;
    start[0] = 0xFF;
    start[1] = 0xFF;
    start[2] = 0xFF;
    start[3] = 0xFF;
    add("pads_out_of_range", WithPads(good, start, frames), "pad data is corrupt at its start");
    return cases;
}
