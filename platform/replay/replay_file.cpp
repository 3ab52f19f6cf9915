/*
 * Reads and writes the replay file, and names it. Reading refuses in a set order: size, magic,
 * version, stated length, checksum, trailing bytes, then the header's fields and the pad data, so
 * the error names the first thing wrong and no field is used before the checks it rests on.
 * Writing applies the same caps, then lays the fields out at the same offsets, with the checksum
 * last. Reading copies the header but leaves the pad data in the caller's memory, which must
 * outlive the Replay.
 */
#include "platform/replay/replay_file.h"
#include "platform/replay/little_endian.h"

#include <cstdio>
#include <cstring>
#include <ctime>

void ReplayFile_RefuseImages(std::uint8_t missingImages, void (*refuse)(const char* name))
{
    for (int k = 0; k < ReplayFile_ImageCount; ++k) {
        if (missingImages >> k & 1) {
            refuse(Kit_ImageFiles[k]);
        }
    }
}

// ReplayPads_Write stops counting at its own maximum. Because that lies above the cap here, an
// overlong game still shows a count past the cap and ReplayFile_Write refuses it, instead of
// saving a shortened game as whole.
static_assert(ReplayFile_FrameCap < ReplayPads_MaxFrames, "the pad data holds every frame a file may have");

namespace {

const std::uint8_t Magic[4] = {'K', 'E', 'L', 'R'};

struct CrcTable {
    std::uint32_t entries[256];
};

CrcTable MakeCrcTable()
{
    CrcTable table{};
    // Each entry is what eight single-bit steps do to one byte value, so the checksum loop can
    // take a byte at a time.
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table.entries[n] = c;
    }
    return table;
}

bool LocalTime(std::int64_t seconds, std::tm& out)
{
    const std::time_t when = static_cast<std::time_t>(seconds);
#if defined(_WIN32)
    // The Windows call takes its arguments the other way round and returns 0 for success.
    return localtime_s(&out, &when) == 0;
#else
    return localtime_r(&when, &out) != nullptr;
#endif
}

bool Refuse(ReplayError& error, const char* text)
{
    ReplayError_Set(error, "%s", text);
    return false;
}

} // namespace

std::uint32_t ReplayFile_Crc32(const std::uint8_t* bytes, std::size_t size)
{
    static const CrcTable table = MakeCrcTable();
    // Starting from all ones makes leading zero bytes count; from 0 they would leave the value at
    // 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool ReplayFile_Read(const std::uint8_t* bytes, std::size_t size, std::uint32_t rules, Replay& replay,
                     ReplayError& error)
{
    replay = Replay{};
    if (size > ReplayFile_SizeCap)
        return Refuse(error, "file is over 1 MiB");
    if (size == 0)
        return Refuse(error, "empty file, not a Kelmo replay");
    // A file shorter than the magic is compared as far as it goes, so "KE" passes here and is
    // reported below as cut short.
    if (std::memcmp(bytes, Magic, size < 4 ? size : 4) != 0)
        return Refuse(error, "not a Kelmo replay (bad magic)");
    if (size > 4 && bytes[4] != ReplayFile_FormatVersion) {
        if (bytes[4] > ReplayFile_FormatVersion)
            ReplayError_Set(error, "format version %d is newer than this build reads (%d)", bytes[4],
                            ReplayFile_FormatVersion);
        else
            ReplayError_Set(error, "format version %d is not one this build reads (%d)", bytes[4],
                            ReplayFile_FormatVersion);
        return false;
    }
    if (size < ReplayFile_MinSize) {
        ReplayError_Set(error, "cut short at byte %s, inside its %d-byte header", ReplayError_Count(size).text,
                        ReplayFile_HeaderSize);
        return false;
    }
    const std::uint64_t total = LittleEndian_Get(bytes + 8, 4);
    // The lower limit keeps total - 4 and the pad size below from wrapping round zero.
    if (total < ReplayFile_MinSize || total > ReplayFile_SizeCap) {
        ReplayError_Set(error, "header is corrupt (it gives a size of %s bytes)", ReplayError_Count(total).text);
        return false;
    }
    if (size < total) {
        ReplayError_Set(error, "cut short at byte %s of %s", ReplayError_Count(size).text,
                        ReplayError_Count(total).text);
        return false;
    }
    // Covers the stated size, not the size given, so an intact replay with bytes added to it gets
    // the message about those bytes instead of a checksum error.
    if (ReplayFile_Crc32(bytes, total - 4) != LittleEndian_Get(bytes + total - 4, 4))
        return Refuse(error, "checksum mismatch");
    if (size > total) {
        ReplayError_Set(error, "%s bytes after its end (byte %s)", ReplayError_Count(size - total).text,
                        ReplayError_Count(total).text);
        return false;
    }

    ReplayHeader& header = replay.header;
    header.missingImages = bytes[5];
    header.rules = static_cast<std::uint32_t>(LittleEndian_Get(bytes + 6, 2));
    header.seed = static_cast<std::uint32_t>(LittleEndian_Get(bytes + 12, 4));
    header.frames = static_cast<std::uint32_t>(LittleEndian_Get(bytes + 16, 4));
    // By way of 32 unsigned bits the sign survives: 0xFFFFFFFF becomes -1.
    header.score = static_cast<std::int32_t>(static_cast<std::uint32_t>(LittleEndian_Get(bytes + 20, 4)));
    header.hash = LittleEndian_Get(bytes + 24, 8);
    header.playedAt = static_cast<std::int64_t>(LittleEndian_Get(bytes + 32, 8));
    if (header.frames > ReplayFile_FrameCap) {
        ReplayError_Set(error, "%s frames is past the cap of %s", ReplayError_Count(header.frames).text,
                        ReplayError_Count(ReplayFile_FrameCap).text);
        return false;
    }
    if (header.missingImages >> ReplayFile_ImageCount != 0) {
        ReplayError_Set(error, "header is corrupt (image bits 0x%02x)", header.missingImages);
        return false;
    }
    if (header.rules != rules) {
        ReplayError_Set(error, "this replay needs rules %u; this build plays rules %u", header.rules, rules);
        return false;
    }
    replay.pads = bytes + ReplayFile_HeaderSize;
    // A file of 50 bytes has 6 of pad data, once the 40-byte header and the 4-byte checksum are
    // taken off.
    replay.padSize = static_cast<std::size_t>(total) - ReplayFile_MinSize;
    if (!ReplayPads_Check(replay.pads, replay.padSize, header.frames, error)) {
        replay = Replay{};
        return false;
    }
    return true;
}

bool ReplayFile_Write(const ReplayHeader& header, const PadWriter& pads, std::vector<std::uint8_t>& bytes,
                      ReplayError& error)
{
    bytes.clear();
    const std::uint32_t frames = pads.coding.frames;
    if (!pads.finished)
        return Refuse(error, "the pad data is not finished");
    if (frames > ReplayFile_FrameCap) {
        ReplayError_Set(error, "%s frames is past the cap of %s", ReplayError_Count(frames).text,
                        ReplayError_Count(ReplayFile_FrameCap).text);
        return false;
    }
    // Only two bytes hold the rules version: 65537 would be stored as 1 and pass for other rules.
    if (header.rules > 0xFFFF || header.missingImages >> ReplayFile_ImageCount != 0)
        return Refuse(error, "the header's rules version or image bits do not fit the format");
    const std::vector<std::uint8_t>& data = pads.coder.bytes;
    const std::size_t total = ReplayFile_MinSize + data.size();
    if (total > ReplayFile_SizeCap)
        return Refuse(error, "the replay would be over 1 MiB");
    bytes.resize(total);
    std::uint8_t* at = bytes.data();
    std::memcpy(at, Magic, 4);
    at[4] = ReplayFile_FormatVersion;
    at[5] = header.missingImages;
    LittleEndian_Put(at + 6, header.rules, 2);
    LittleEndian_Put(at + 8, total, 4);
    LittleEndian_Put(at + 12, header.seed, 4);
    LittleEndian_Put(at + 16, frames, 4);
    LittleEndian_Put(at + 20, static_cast<std::uint32_t>(header.score), 4);
    LittleEndian_Put(at + 24, header.hash, 8);
    LittleEndian_Put(at + 32, static_cast<std::uint64_t>(header.playedAt), 8);
    // An empty vector's data() may be null, which memcpy does not allow even for a size of 0.
    if (!data.empty())
        std::memcpy(at + ReplayFile_HeaderSize, data.data(), data.size());
    // Last, because it covers every byte before it, the stated size included.
    LittleEndian_Put(at + total - 4, ReplayFile_Crc32(at, total - 4), 4);
    return true;
}

std::string ReplayFile_Name(const ReplayHeader& header, int attempt)
{
    std::tm when{};
    // Stays when the time cannot be turned into a local date.
    char date[48] = "undated";
    // Formatted by hand: the browser build's strftime is a large piece of script.
    if (LocalTime(header.playedAt, when)) {
        std::snprintf(date, sizeof date, "%04d-%02d-%02d_%02d-%02d-%02d", when.tm_year + 1900, when.tm_mon + 1,
                      when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    }
    char name[96];
    if (attempt <= 1) {
        std::snprintf(name, sizeof name, "%s_score-%d%s", date, header.score, ReplayFile_Suffix);
    } else {
        std::snprintf(name, sizeof name, "%s_score-%d_%d%s", date, header.score, attempt, ReplayFile_Suffix);
    }
    return name;
}
