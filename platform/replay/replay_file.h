// A replay file (.kelr): everything needed to play a game again, and what it must come to.
//
// Little-endian throughout:
//   0  4  magic "KELR"
//   4  1  format version (1)
//   5  1  the images that failed to load in the recorded run: bit k is Kit_ImageFiles[k] (platform/kit.h)
//   6  2  the rules version the game was played under
//   8  4  the file's size in bytes, this checksum included
//  12  4  the random source's seed
//  16  4  the frame count
//  20  4  the final score (signed)
//  24  8  a hash of the game's state after the last frame
//  32  8  when it was played: seconds since 1970-01-01 UTC (signed)
//  40  .. the pad states (replay_pads.h)
//  end-4  CRC-32 (the zlib one) of every byte before it
#pragma once

#include "platform/kit.h"
#include "platform/replay/replay_error.h"
#include "platform/replay/replay_pads.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int ReplayFile_FormatVersion = 1;
constexpr char ReplayFile_Suffix[] = ".kelr";
constexpr int ReplayFile_HeaderSize = 40;
constexpr std::size_t ReplayFile_MinSize = ReplayFile_HeaderSize + 4;
// Limits on what a stranger's file may ask of a reader: ten hours of frames at 60 a second,
// and a file size far beyond any real game's (ten hours of busy play take about 200 KB).
constexpr std::uint32_t ReplayFile_FrameCap = 10 * 60 * 60 * 60;
constexpr std::size_t ReplayFile_SizeCap = 1 << 20;

// The game's images, in the order of the header's bits.
constexpr int ReplayFile_ImageCount = Kit_ImageFileCount;
// Hands `refuse` the name of each image that `missingImages` says the recorded run could not
// load, so that the run played again cannot load it either.
void ReplayFile_RefuseImages(std::uint8_t missingImages, void (*refuse)(const char* name));

struct ReplayHeader {
    std::uint8_t missingImages = 0;
    std::uint32_t rules = 0;
    std::uint32_t seed = 0;
    std::uint32_t frames = 0;
    std::int32_t score = 0;
    std::uint64_t hash = 0;
    std::int64_t playedAt = 0;
};

// A replay read from memory: its header and where its pad data lies in that memory.
struct Replay {
    ReplayHeader header;
    const std::uint8_t* pads = nullptr;
    std::size_t padSize = 0;
};

// Checks a whole replay held in memory: size, magic, format version, checksum, the caps,
// that it was played under `rules`, and its pad data from end to end. True with `replay`
// filled (pointing into `bytes`), else false with one line in `error`.
bool ReplayFile_Read(const std::uint8_t* bytes, std::size_t size, std::uint32_t rules, Replay& replay,
                     ReplayError& error);

// The file of a game: the header's fields (its frame count is taken from the pad data)
// and the finished pad data. False, with `error` set, past the frame or size cap.
bool ReplayFile_Write(const ReplayHeader& header, const PadWriter& pads, std::vector<std::uint8_t>& bytes,
                      ReplayError& error);

// The CRC-32 of zlib and PNG.
std::uint32_t ReplayFile_Crc32(const std::uint8_t* bytes, std::size_t size);

// The name a replay file is kept under: when it was played, in local time, and its score,
// "2026-12-15_21-04-33_score-1200.kelr". `attempt` 1 is the plain name; later ones carry
// their number ("..._score-1200_2.kelr"), for two games that would share a name.
std::string ReplayFile_Name(const ReplayHeader& header, int attempt);
