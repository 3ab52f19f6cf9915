// libFuzzer target: the replay decoder, on a file and on a link. Whatever it takes must be
// refused with a line or read whole; and what it reads must be exactly what the encoder
// makes of the same game, since each game has one coding: the pad states written again
// give the same file, the file made a link again gives the same link.
//
// Seeds (seeds/replay/): files and links made by kelmo-replay --write and --link from small
// pad scripts, and the test fixture tests/replay/clears.kelr.
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_link.h"
#include "platform/replay/replay_pads.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t Rules = 1;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_replay: %s\n", what);
        std::abort();
    }
}

// A replay read whole: its pads and header written again must give the same bytes.
void ReadFile(const std::uint8_t* data, std::size_t size)
{
    Replay replay;
    ReplayError error;
    if (!ReplayFile_Read(data, size, Rules, replay, error)) {
        Check(error.text[0] != '\0' && std::strlen(error.text) < sizeof error.text, "a refusal without its line");
        return;
    }
    static PadReader reader;
    static PadWriter writer;
    Check(ReplayPads_StartReading(reader, replay.pads, replay.padSize, replay.header.frames), "read, then refused");
    ReplayPads_StartWriting(writer);
    for (int pad; (pad = ReplayPads_Read(reader)) >= 0;)
        ReplayPads_Write(writer, pad);
    Check(!reader.failed, "read, then failed");
    Check(writer.coding.frames == replay.header.frames, "a frame count other than the header's");
    ReplayPads_FinishWriting(writer);
    std::vector<std::uint8_t> again;
    Check(ReplayFile_Write(replay.header, writer, again, error), "read, but cannot be written");
    Check(again.size() == size && std::memcmp(again.data(), data, size) == 0, "written again, other bytes");

    const std::string link = ReplayLink_Make(data, size);
    std::vector<std::uint8_t> back;
    Check(ReplayLink_Read(link.data(), link.size(), back, error), "its link is refused");
    Check(back.size() == size && std::memcmp(back.data(), data, size) == 0, "its link gives other bytes");
}

void ReadLink(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<std::uint8_t> bytes;
    ReplayError error;
    if (!ReplayLink_Read(text, size, bytes, error)) {
        Check(error.text[0] != '\0', "a link refused without its line");
        return;
    }
    // The link's replay part, from its first "#r=", is the one the bytes make.
    const std::string link(text, size);
    Check(link.substr(link.find("#r=")) == ReplayLink_Make(bytes.data(), bytes.size()), "a link read as other bytes");
    ReadFile(bytes.data(), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadFile(data, size);
    ReadLink(data, size);
    // Hardly any change of a file keeps its checksum, so the same bytes are read again with
    // their size and checksum put right: that takes the fuzzer into the header's fields and
    // the pad data, as a stranger who makes a file on purpose would.
    if (size >= ReplayFile_MinSize && size <= ReplayFile_SizeCap) {
        static std::vector<std::uint8_t> sealed;
        sealed.assign(data, data + size);
        for (int i = 0; i < 4; ++i) {
            sealed[8 + i] = static_cast<std::uint8_t>(size >> (8 * i));
            sealed[size - 4 + i] = 0;
        }
        const std::uint32_t crc = ReplayFile_Crc32(sealed.data(), size - 4);
        for (int i = 0; i < 4; ++i)
            sealed[size - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        ReadFile(sealed.data(), size);
    }
    return 0;
}
