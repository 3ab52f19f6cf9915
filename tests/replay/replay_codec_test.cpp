// The replay codec: pad states, files and links there and back, and every kind of bad file
// or link refused with its one line.
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_link.h"
#include "platform/replay/replay_pads.h"
#include "tests/replay/bad_replays.h"
#include "harness/simulated_play.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
// Goes into the headers written here and is also what the reader is told it plays; if the two
// differed, each good file would be refused for its rules.
constexpr std::uint32_t Rules = 4;

// Codes the pads through start, write and finish, then wraps them in a file; the writer must be
// finished first, or ReplayFile_Write refuses it. The frame count is not taken from the caller's
// header but comes out as the number of pads written. A failed write is recorded by the
// expectation and the function still returns.
Bytes Write(const ReplayHeader& header, const std::vector<int>& pads)
{
    PadWriter writer;
    ReplayPads_StartWriting(writer);
    for (int pad : pads)
        ReplayPads_Write(writer, pad);
    ReplayPads_FinishWriting(writer);
    Bytes bytes;
    ReplayError error;
    EXPECT_TRUE(ReplayFile_Write(header, writer, bytes, error)) << error.text;
    return bytes;
}

// The pads of a file read whole, or a description of the failure.
std::string ReadBack(const Bytes& bytes, Replay& replay, std::vector<int>& pads)
{
    ReplayError error;
    if (!ReplayFile_Read(bytes.data(), bytes.size(), Rules, replay, error))
        return error.text;
    PadReader reader;
    if (!ReplayPads_StartReading(reader, replay.pads, replay.padSize, replay.header.frames))
        return reader.error.text;
    pads.clear();
    // A negative value ends the loop both at the last frame and on bad data, so reader.failed has
    // to be asked afterwards to tell the two apart.
    for (int pad; (pad = ReplayPads_Read(reader)) >= 0;)
        pads.push_back(pad);
    return reader.failed ? reader.error.text : "";
}

// Leaves the frame count and the missing images at their defaults. TheFileLayoutIsFixed spells out
// these values byte by byte, so a change here needs the same change there.
ReplayHeader SomeHeader()
{
    ReplayHeader header;
    header.rules = Rules;
    header.seed = 4;
    header.score = 300;
    header.hash = 0x25adf59714f2ec1du;
    header.playedAt = 1765843200;
    return header;
}

std::vector<int> Repeat(int pad, int frames)
{
    return std::vector<int>(static_cast<std::size_t>(frames), pad);
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> pads;
    for (const std::vector<int>& part : parts)
        pads.insert(pads.end(), part.begin(), part.end());
    return pads;
}

struct PadCase {
    const char* name;
    std::vector<int> pads;
};

std::vector<PadCase> PadCases()
{
    std::vector<PadCase> cases;
    cases.push_back({"no frames", {}});
    cases.push_back({"one idle frame", {0}});
    cases.push_back({"one frame, every bit", {0xFFFF}});
    // The cap is 2,160,000 frames, which at 60 frames a second is 36,000 seconds, the ten hours of
    // the name.
    cases.push_back({"ten hours of nothing", Repeat(0, static_cast<int>(ReplayFile_FrameCap))});
    cases.push_back({"Down from the first frame to the cap", Repeat(1, static_cast<int>(ReplayFile_FrameCap))});
    // The change comes after a gap of one frame less than the cap, so nothing follows it but the
    // end of the data.
    cases.push_back({"a change in the last frame of the cap",
                     Join({Repeat(0, static_cast<int>(ReplayFile_FrameCap) - 1), {0x2000}})});
    cases.push_back({"long holds", Join({Repeat(0, 5000), Repeat(0x1, 100000), Repeat(0x3, 3), Repeat(0x1, 70000), {0}})});
    std::vector<int> bits;
    // Each bit is held for two frames, let go for one, then held for as many frames as its number:
    // bit 3 gives 8, 8, 0, 8, 8, 8. The next bit follows at once, so from bit 1 on one bit goes up
    // in the same frame as another goes down.
    for (int bit = 0; bit < 16; ++bit) {
        bits.insert(bits.end(), {1 << bit, 1 << bit, 0});
        bits.insert(bits.end(), static_cast<std::size_t>(bit), 1 << bit);
    }
    cases.push_back({"every bit pressed and let go", bits});
    std::vector<int> stacked;
    // Gives 1, 3, 7 and so on up to 0xFFFF; the loop after it goes down from 0x7FFF to 0, letting
    // go of the highest bit first.
    for (int bit = 0; bit < 16; ++bit)
        stacked.push_back((2 << bit) - 1);
    for (int bit = 15; bit >= 0; --bit)
        stacked.push_back((1 << bit) - 1);
    cases.push_back({"every bit held together, then let go in turn", stacked});
    cases.push_back({"several bits at once", {0, 0xFFFF, 0, 0x5555, 0xAAAA, 0x3, 0xC, 0x1FFF, 0x1FFF, 0}});
    std::vector<int> alternate;
    // Even frames hold 0x4 and odd ones nothing, so there is no run longer than one frame.
    for (int i = 0; i < 20000; ++i)
        alternate.push_back(i % 2 ? 0 : 0x4);
    cases.push_back({"a new state every frame", alternate});
    // A fixed seed, and a generator whose sequence the C++ standard lays down, so a failure can be
    // repeated anywhere.
    std::mt19937 random(7);
    std::vector<int> noise;
    for (int i = 0; i < 20000; ++i)
        noise.push_back(static_cast<int>(random() & 0xFFFF));
    cases.push_back({"random states", noise});
    cases.push_back({"simulated play", SimulatedPlay_Pads(1, 3)});
    return cases;
}

TEST(ReplayCodec, PadStatesComeBackAsWritten)
{
    for (const PadCase& c : PadCases()) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = Write(SomeHeader(), c.pads);
        Replay replay;
        std::vector<int> pads;
        ASSERT_EQ(ReadBack(bytes, replay, pads), "");
        // The header passed to Write had no frame count set, so this number can only have come
        // from the pads.
        EXPECT_EQ(replay.header.frames, c.pads.size());
        EXPECT_TRUE(pads == c.pads);
        // One coding for each game: what decodes also encodes back to the same bytes.
        EXPECT_TRUE(Write(SomeHeader(), pads) == bytes);
    }
}

TEST(ReplayCodec, PadBitsAboveTheSixteenAreDropped)
{
    // What is left after keeping the low 16 bits is 0, 1 and 0xFFFF; the first frame shows that a
    // high bit alone reads back as no key.
    const Bytes bytes = Write(SomeHeader(), {0x10000, 0x10001, 0x7FFFFFFF});
    Replay replay;
    std::vector<int> pads;
    ASSERT_EQ(ReadBack(bytes, replay, pads), "");
    EXPECT_EQ(pads, (std::vector<int>{0, 1, 0xFFFF}));
}

TEST(ReplayCodec, HeaderFieldsComeBackAtTheirLimits)
{
    // Three headers: defaults apart from the rules, each field at a large value, and negative
    // numbers with top bits set. The last would come back wrong if a signed field were widened
    // without its sign.
    const ReplayHeader limits[] = {
        [] {
            ReplayHeader h;
            h.rules = Rules;
            return h;
        }(),
        [] {
            ReplayHeader h;
            h.missingImages = 0x1F;
            h.rules = Rules;
            h.seed = 0xFFFFFFFF;
            h.score = std::numeric_limits<std::int32_t>::max();
            h.hash = ~0ull;
            h.playedAt = std::numeric_limits<std::int64_t>::max();
            return h;
        }(),
        [] {
            ReplayHeader h;
            h.missingImages = 0x12;
            h.rules = Rules;
            h.seed = 0x80000000;
            h.score = std::numeric_limits<std::int32_t>::min();
            h.hash = 0x8000000000000001ull;
            h.playedAt = -1;
            return h;
        }(),
    };
    for (const ReplayHeader& written : limits) {
        Replay replay;
        std::vector<int> pads;
        ASSERT_EQ(ReadBack(Write(written, {0, 1, 1}), replay, pads), "");
        const ReplayHeader& read = replay.header;
        EXPECT_EQ(read.missingImages, written.missingImages);
        EXPECT_EQ(read.rules, written.rules);
        EXPECT_EQ(read.seed, written.seed);
        // Three pads were written, while none of the headers sets a frame count.
        EXPECT_EQ(read.frames, 3u);
        EXPECT_EQ(read.score, written.score);
        EXPECT_EQ(read.hash, written.hash);
        EXPECT_EQ(read.playedAt, written.playedAt);
    }
}

TEST(ReplayCodec, TheFileLayoutIsFixed)
{
    // The first bytes of a file, as other programs (the page, a script) may read them.
    const Bytes bytes = Write(SomeHeader(), {});
    // 44 is the 40-byte header and the 4-byte checksum, the least a file can be even when its pad
    // data takes no bytes.
    ASSERT_GE(bytes.size(), 44u);
    const Bytes head(bytes.begin(), bytes.begin() + 40);
    // Numbers are little-endian. After the magic come the format, the image bits and the rules in
    // two bytes, then the size, seed, frames and score in four each, and the hash and time in
    // eight each. The score 300 is 0x012C, stored as 2C 01 00 00; the time 1765843200 is
    // 0x6940A100, stored from 00 A1 40 69. The size is written as one byte and three zeros, which
    // holds as long as this empty game stays under 256 bytes.
    const Bytes expected = {'K', 'E', 'L', 'R', 1, 0, 4, 0, static_cast<std::uint8_t>(bytes.size()), 0, 0, 0,
        4, 0, 0, 0, 0, 0, 0, 0, 0x2C, 1, 0, 0, 0x1d, 0xec, 0xf2, 0x14, 0x97, 0xf5, 0xad, 0x25,
        0x00, 0xa1, 0x40, 0x69, 0, 0, 0, 0};
    EXPECT_TRUE(head == expected);
    // The checksum is zlib's CRC-32 ("123456789" gives 0xCBF43926).
    EXPECT_EQ(ReplayFile_Crc32(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0xCBF43926u);
}

TEST(ReplayCodec, WritingRefusesWhatCouldNotBeRead)
{
    PadWriter writer;
    ReplayPads_StartWriting(writer);
    Bytes bytes;
    ReplayError error;
    EXPECT_FALSE(ReplayFile_Write(SomeHeader(), writer, bytes, error)); // not finished
    ReplayPads_FinishWriting(writer);
    ReplayHeader header = SomeHeader();
    // The rules have two bytes in the file, so 0xFFFF is the largest that fits, and this is one
    // more.
    header.rules = 0x10000;
    EXPECT_FALSE(ReplayFile_Write(header, writer, bytes, error));
    // Past the size cap: a new random state in every frame of two and a half hours.
    std::mt19937 random(3);
    ReplayPads_StartWriting(writer);
    // 540,000 frames of 16 random bits carry 1,080,000 bytes of information, more than the
    // 1,048,576 of 1 MiB, so no lossless coding can be expected to bring them under the cap.
    for (int i = 0; i < 540000; ++i)
        ReplayPads_Write(writer, static_cast<int>(random() & 0xFFFF));
    ReplayPads_FinishWriting(writer);
    EXPECT_FALSE(ReplayFile_Write(SomeHeader(), writer, bytes, error));
    EXPECT_STREQ(error.text, "the replay would be over 1 MiB");
    // A refused write must leave no half-made file behind in the output.
    EXPECT_TRUE(bytes.empty());
    // Past the frame cap, and past what the pad data can hold at all.
    for (std::uint32_t frames : {ReplayFile_FrameCap + 1, ReplayPads_MaxFrames + 100}) {
        // The same writer serves each round, so starting again has to clear the frames and the
        // finished state of the one before.
        ReplayPads_StartWriting(writer);
        for (std::uint32_t i = 0; i < frames; ++i)
            ReplayPads_Write(writer, i == 1 ? 1 : 0);
        ReplayPads_FinishWriting(writer);
        EXPECT_FALSE(ReplayFile_Write(SomeHeader(), writer, bytes, error));
        // Twenty characters take in the number and the words "frames is ", leaving out the rest of
        // the line.
        EXPECT_EQ(std::string(error.text).substr(0, 20), frames == ReplayFile_FrameCap + 1 ? "2,160,001 frames is " : "4,194,302 frames is ");
    }
}

TEST(ReplayCodec, BadFilesAreRefusedWithTheirLine)
{
    const Bytes good = Write(SomeHeader(), SimulatedPlay_Pads(2, 1));
    // BadReplays_Make writes the file's size into its messages without a thousands separator,
    // while the reader's larger numbers have one, so a longer file would break the comparison.
    ASSERT_LT(good.size(), 1000u);
    for (const BadReplay& bad : BadReplays_Make(good, Rules)) {
        SCOPED_TRACE(bad.name);
        Replay replay;
        ReplayError error;
        EXPECT_FALSE(ReplayFile_Read(bad.bytes.data(), bad.bytes.size(), Rules, replay, error));
        // Compares as much as the case gives, since some expected messages are only the start of
        // the reader's line.
        EXPECT_EQ(std::string(error.text).substr(0, bad.message.size()), bad.message);
        // After a refusal the replay must not point at any pad data, so a caller who missed the
        // result has nothing to play.
        EXPECT_EQ(replay.pads, nullptr);
    }
}

TEST(ReplayCodec, EveryCutAndEveryFlippedBitIsRefused)
{
    const Bytes good = Write(SomeHeader(), SimulatedPlay_Pads(3, 1));
    Replay replay;
    ReplayError error;
    // Starts from an empty file and stops one byte short of the whole one, which is the only
    // length that may be accepted.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(ReplayFile_Read(good.data(), size, Rules, replay, error)) << size;
    for (std::size_t at = 0; at < good.size(); ++at)
        for (int bit = 0; bit < 8; ++bit) {
            Bytes flipped = good;
            flipped[at] ^= static_cast<std::uint8_t>(1 << bit);
            // A CRC-32 changes with any single flipped bit, so a flip that no other check notices
            // still ends in a mismatch, wherever it falls.
            EXPECT_FALSE(ReplayFile_Read(flipped.data(), flipped.size(), Rules, replay, error)) << at << ":" << bit;
        }
}

TEST(ReplayLink, BytesComeBackFromTheLink)
{
    std::mt19937 random(5);
    // Sizes 0 to 39 take in each remainder of a division by 3, and so each way the last base64
    // group can end.
    for (std::size_t size = 0; size < 40; ++size) {
        Bytes bytes(size);
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        const std::string link = ReplayLink_Make(bytes.data(), bytes.size());
        EXPECT_EQ(link.substr(0, 3), "#r=");
        // Four characters for three bytes, rounded up: 1 byte gives 2, 2 give 3, 3 give 4, and
        // then 3 more for the "#r=" in front.
        EXPECT_EQ(link.size(), 3 + (size * 4 + 2) / 3) << "no padding";
        EXPECT_EQ(link.find_first_not_of("#r=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        // The reader is handed a whole address and has to find the mark in it by itself.
        const std::string address = "https://example.org/kelmo/index.html" + link;
        Bytes back;
        ReplayError error;
        ASSERT_TRUE(ReplayLink_Read(address.data(), address.size(), back, error)) << error.text;
        EXPECT_TRUE(back == bytes);
    }
    // In sixes of bits the first three bytes are 62, 63, 60, 62, which is "-_8-" and shows both
    // characters where base64url departs from plain base64. 'K' is 18 and then 48 with its four
    // spare bits zero, "Sw".
    const Bytes known = {0xFB, 0xFF, 0x3E, 'K'};
    EXPECT_EQ(ReplayLink_Make(known.data(), known.size()), "#r=-_8-Sw");
}

TEST(ReplayLink, BadLinksAreRefusedWithTheirLine)
{
    const std::string good = "https://example.org/#r=S0VMUgEAAQ";
    struct Case {
        std::string link;
        const char* message;
    };
    // Positions count from 1 over the whole address: 20 characters of address and 3 of mark put
    // the first data character at 24, so the '!' after five good ones is at 29. The R row has ten
    // characters, 60 bits for 7 bytes, and the 4 left over must be zero: Q is 010000, R is 010001.
    // Nine characters leave a single one in the last group, too few bits for a byte, hence cut
    // short.
    const Case cases[] = {
        {"https://example.org/", "link: no replay in it (no \"#r=\")"},
        {"", "link: no replay in it (no \"#r=\")"},
        {"https://example.org/#r", "link: no replay in it (no \"#r=\")"},
        {"https://example.org/#r=S0VMU!EAAQ", "link: not base64url at character 29"},
        {"https://example.org/#r=S0VMUgEAAQ==", "link: not base64url at character 34"},
        {"https://example.org/#r=S0VM+gEAAQ", "link: not base64url at character 28"},
        {"https://example.org/#r=S0VMUgEAAQ&x=1", "link: not base64url at character 34"},
        {"https://example.org/#r=S0VMUgEAAQ ", "link: not base64url at character 34"},
        {"https://example.org/#r=S0VMUgEAAR", "link: not base64url at character 33"}, // stray low bits
        {"https://example.org/#r=S0VMUgEAA", "link: cut short after character 32"},
        {"#r=" + std::string(ReplayLink_MaxCharacters + 1, 'A'), "link is over 1,398,102 characters"},
    };
    for (const Case& c : cases) {
        // Shortened because the last link is over a million characters long.
        SCOPED_TRACE(c.link.substr(0, 80));
        Bytes bytes;
        ReplayError error;
        EXPECT_FALSE(ReplayLink_Read(c.link.data(), c.link.size(), bytes, error));
        EXPECT_STREQ(error.text, c.message);
        // Characters that decoded before the bad one must not be left in the output.
        EXPECT_TRUE(bytes.empty());
    }
    Bytes bytes;
    ReplayError error;
    EXPECT_TRUE(ReplayLink_Read(good.data(), good.size(), bytes, error)) << error.text;
    // At the cap exactly: the characters decode, whatever the file then says.
    const std::string longest = "#r=" + std::string(ReplayLink_MaxCharacters - 2, 'A') + "AA";
    EXPECT_TRUE(ReplayLink_Read(longest.data(), longest.size(), bytes, error)) << error.text;
    // 1,398,102 characters are 349,525 groups of four and two more: 349,525 x 3 + 1 = 1,048,576
    // bytes, exactly 1 MiB. An A stands for six zero bits, so the last one leaves no stray bits.
    EXPECT_EQ(bytes.size(), ReplayFile_SizeCap);
}

} // namespace

namespace {

// A five-minute game at 7 to 8 pad changes a second fits its targets: the file under 2.2 KB,
// the link under 4,000 characters. bench/replay_sizes.cpp gives the figures.
TEST(ReplayCodec, FiveMinutesOfPlayStayUnderTheirTargets)
{
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<int> pads = SimulatedPlay_Pads(seed, 5);
        const double rate = SimulatedPlay_ChangeRate(pads);
        // Checks the input before the result: a calmer game would meet the size targets without
        // showing anything about real play.
        EXPECT_GE(rate, 7.0);
        EXPECT_LE(rate, 8.0);
        const Bytes bytes = Write(SomeHeader(), pads);
        EXPECT_LT(bytes.size(), 2200u);
        // A file of 2,199 bytes makes a link of 2,932 + 3 characters, so whenever the size target
        // above is met this one holds with room to spare.
        EXPECT_LT(ReplayLink_Make(bytes.data(), bytes.size()).size(), 4000u);
    }
}

} // namespace
