// Replay sizes for made-up games of 3, 5 and 10 minutes (harness/simulated_play.h):
// the file, the link, and beside them raw deflate of the same pad changes as run lengths
// (the frames since the last change as a LEB128 number, then the new pad state in two
// bytes), the simple code this one is measured against.
//
//   kelmo_replay_sizes [GAMES_PER_LENGTH]
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_link.h"
#include "platform/replay/replay_pads.h"
#include "harness/simulated_play.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#if KELMO_BENCH_ZLIB
#include <zlib.h>
#endif

namespace {

// Only changes leave bytes: frames that repeat the previous pad add nothing, and neither do those
// after the last change. Returns the compressed size in bytes, or -1 when built without zlib,
// which main then adds to its sums like any size.
long DeflatedRunLengths(const std::vector<int>& pads)
{
#if KELMO_BENCH_ZLIB
    std::vector<unsigned char> runs;
    int previous = 0;
    // Starting at -1 makes a change on frame 0 a gap of 1, so a gap is never 0.
    long last = -1;
    for (std::size_t frame = 0; frame < pads.size(); ++frame) {
        if (pads[frame] == previous)
            continue;
        unsigned long gap = static_cast<unsigned long>(static_cast<long>(frame) - last);
        // Seven bits a byte, lowest first, with the top bit set while more follow: a gap of 300
        // becomes 172 (300 & 127 = 44, plus 128) and then 2.
        for (; gap >= 128; gap >>= 7)
            runs.push_back(static_cast<unsigned char>((gap & 127) | 128));
        runs.push_back(static_cast<unsigned char>(gap));
        runs.push_back(static_cast<unsigned char>(pads[frame] & 255));
        runs.push_back(static_cast<unsigned char>(pads[frame] >> 8 & 255));
        previous = pads[frame];
        last = static_cast<long>(frame);
    }
    z_stream stream{};
    // The negative window size asks zlib for raw deflate, with no header or checksum counted in
    // the size.
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings above, so it is asked after deflateInit2. With that much
    // room a single deflate call with Z_FINISH can take everything.
    std::vector<unsigned char> out(deflateBound(&stream, static_cast<uLong>(runs.size())));
    stream.next_in = runs.data();
    stream.avail_in = static_cast<uInt>(runs.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // Read before deflateEnd releases the stream's state.
    const long size = static_cast<long>(stream.total_out);
    deflateEnd(&stream);
    return size;
#else
    (void)pads;
    return -1;
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    const int games = argc > 1 ? std::atoi(argv[1]) : 5;
    std::printf("%-8s %8s %10s %10s %10s %10s %10s\n", "minutes", "frames", "changes/s", "file", "link", "deflate",
                "file/defl");
    for (int minutes : {3, 5, 10}) {
        double rate = 0, file = 0, link = 0, deflated = 0, frames = 0;
        std::size_t largestFile = 0, largestLink = 0;
        for (int game = 1; game <= games; ++game) {
            // The seed differs by game and by length (game 2 of 5 minutes gets 2005) and is the
            // same on each run, so figures can be compared between builds.
            const std::vector<int> pads = SimulatedPlay_Pads(static_cast<std::uint32_t>(game * 1000 + minutes), minutes);
            PadWriter writer;
            // The writer is started, given one pad a frame and finished before ReplayFile_Write
            // takes it.
            ReplayPads_StartWriting(writer);
            for (int pad : pads)
                ReplayPads_Write(writer, pad);
            ReplayPads_FinishWriting(writer);
            ReplayHeader header;
            header.rules = 1;
            std::vector<std::uint8_t> bytes;
            ReplayError error;
            if (!ReplayFile_Write(header, writer, bytes, error)) {
                std::fprintf(stderr, "kelmo_replay_sizes: %s\n", error.text);
                return 1;
            }
            // The link is made from the finished file's bytes, so it carries the header too.
            const std::size_t linkSize = ReplayLink_Make(bytes.data(), bytes.size()).size();
            frames += static_cast<double>(pads.size());
            rate += SimulatedPlay_ChangeRate(pads);
            file += static_cast<double>(bytes.size());
            link += static_cast<double>(linkSize);
            deflated += static_cast<double>(DeflatedRunLengths(pads));
            largestFile = bytes.size() > largestFile ? bytes.size() : largestFile;
            largestLink = linkSize > largestLink ? linkSize : largestLink;
        }
        // The last ratio divides the sums, so longer files weigh more than in a mean of ratios.
        // Without zlib the sum is negative (-5 for 5 games): the deflate column shows -1 and the
        // ratio 0.00.
        std::printf("%-8d %8.0f %10.2f %10.0f %10.0f %10.0f %10.2f   largest: file %zu, link %zu (\"#r=\" included)\n",
                    minutes, frames / games, rate / games, file / games, link / games, deflated / games,
                    deflated > 0 ? file / deflated : 0.0, largestFile, largestLink);
    }
    std::printf("mean of %d games a length; file and deflate in bytes, link in characters\n", games);
    return 0;
}
