// kelmo-replay: runs frames of the game without a window, from pad lines or a replay file.
//
//   kelmo-replay [--seed N] [--missing NAME]... < pads.txt
//                                  each frame as a line of JSON, one pad state per input line
//   kelmo-replay [--seed N] [--missing NAME]... --write FILE.kelr [--played-at SECONDS] < pads.txt
//                                  the same frames kept as a replay file
//   kelmo-replay FILE.kelr         the replay's frames as lines of JSON
//   kelmo-replay --verify FILE.kelr
//                                  plays the replay and checks its frame count, score and
//                                  final hash against its header
//   kelmo-replay --link FILE.kelr [--base URL]
//                                  the replay as a link to the page
// Wherever a replay file goes, a link to one (anything with "#r=" in it) goes too, and so
// does "-": either of them on standard input (a link too long for a command line).
//   kelmo-replay --layout          where the game screen's parts lie in the picture
//
// Exit codes: 0 done; 1 the output could not be written; 2 bad arguments or bad input (a
// pad line, a replay that cannot be read or was made under other rules); 3 the replay played
// to another frame count, score or hash than its header holds.
#include "main/frame_loop.h"
#include "platform/common/shown_text.h"
#include "platform/kit.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_link.h"
#include "platform/replay/replay_pads.h"
#include "platform/scripted/scripted_kit.h"
#include "platform/files/regular_file.h"
#include "kelmo-replay/pad_line.h"
#include "kelmo-replay/trace_json.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

int Usage(const char* message)
{
    std::fprintf(stderr,
        "kelmo-replay: %s\n"
        "usage: kelmo-replay [--seed N] [--missing NAME]... [--write FILE.kelr [--played-at SECONDS]] < pads\n"
        "       kelmo-replay FILE.kelr|LINK|-\n"
        "       kelmo-replay --verify FILE.kelr|LINK|-\n"
        "       kelmo-replay --link FILE.kelr|LINK|- [--base URL]\n"
        "       kelmo-replay --layout\n",
        message);
    return 2;
}

int KnownImage(const char* name)
{
    for (int k = 0; k < ReplayFile_ImageCount; ++k)
        if (std::strcmp(name, Kit_ImageFiles[k]) == 0)
            return k;
    return -1;
}

// The start of a bad line for the error message: enough to find it, never the whole of a
// huge line, and control bytes shown as escapes.
constexpr std::size_t ShownLineBytes = 64;

std::string Shown(const unsigned char* start, std::size_t kept, unsigned long long length)
{
    char shown[ShownLineBytes * 4 + 1];
    ShownText_Put(shown, sizeof shown, reinterpret_cast<const char*>(start), kept, kept, ShownBytes::AsEscapes);
    std::string text = shown;
    if (length > kept) {
        text += "... (" + std::to_string(length) + " bytes)";
    }
    return text;
}

int WriteError()
{
    std::fprintf(stderr, "kelmo-replay: cannot write the frames: %s\n", std::strerror(errno));
    return 1;
}

int Flushed()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : WriteError();
}

// One frame body with this pad, as the kits run it.
void PlayFrame(int pad)
{
    ScriptedKit_SetPad(pad);
    ScriptedKit_BeginFrame();
    Kelmo_Frame();
}

// The game started as a kit starts it, with the random source seeded and the named images
// failing to load.
void StartGame(std::uint32_t seed, unsigned missingImages)
{
    ScriptedKit_Reset();
    ReplayFile_RefuseImages(static_cast<std::uint8_t>(missingImages), ScriptedKit_FailLoad);
    Kit_SeedRandom(seed);
    Kelmo_Start();
}

void PrintOutcome(const char* what, std::uint32_t frames, int score, std::uint64_t hash)
{
    std::printf("%s: frames %" PRIu32 ", score %d, hash 0x%016" PRIx64 "\n", what, frames, score, hash);
}

// --- pad lines --------------------------------------------------------------------------

struct PadLineOptions {
    std::uint32_t seed = 1;
    unsigned missingImages = 0;
    const char* write = nullptr; // a replay file to write instead of the frames
    std::int64_t playedAt = -1;  // -1: now
};

int WriteReplay(const PadLineOptions& options, PadWriter& pads)
{
    ReplayPads_FinishWriting(pads);
    ReplayHeader header;
    header.missingImages = static_cast<std::uint8_t>(options.missingImages);
    header.rules = static_cast<std::uint32_t>(Kelmo_RulesVersion());
    header.seed = options.seed;
    header.score = Kelmo_Score();
    header.hash = Kelmo_StateHash();
    header.playedAt = options.playedAt >= 0 ? options.playedAt : static_cast<std::int64_t>(std::time(nullptr));
    std::vector<std::uint8_t> bytes;
    ReplayError error;
    if (!ReplayFile_Write(header, pads, bytes, error)) {
        std::fprintf(stderr, "kelmo-replay: %s: %s\n", options.write, error.text);
        return 2;
    }
    std::FILE* file = std::fopen(options.write, "wb");
    bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0)
        ok = false;
    if (!ok) {
        std::fprintf(stderr, "kelmo-replay: cannot write %s: %s\n", options.write, std::strerror(errno));
        return 1;
    }
    PrintOutcome(options.write, pads.coding.frames, header.score, header.hash);
    return Flushed();
}

int RunPadLines(const PadLineOptions& options)
{
    StartGame(options.seed, options.missingImages);
    static PadWriter pads;
    ReplayPads_StartWriting(pads);

    static unsigned char buffer[1 << 16];
    unsigned char head[ShownLineBytes];
    std::size_t kept = 0;
    unsigned long long lineLength = 0;
    unsigned long long lineNumber = 1;
    unsigned long long frame = 0;
    PadLine line;
    // Ends one line: plays its frame, skips it, or names it and stops.
    auto endLine = [&]() -> int {
        int pad = 0;
        const PadLineResult result = line.Finish(pad);
        if (result == PadLineResult::Bad) {
            if (std::fflush(stdout) != 0)
                return WriteError();
            std::fprintf(stderr, "kelmo-replay: line %llu: not a pad state: %s\n", lineNumber,
                         Shown(head, kept, lineLength).c_str());
            return 2;
        }
        if (result == PadLineResult::Frame && options.write) {
            if ((pad & ~ReplayPads_Mask) != 0) {
                std::fprintf(stderr, "kelmo-replay: line %llu: pad state 0x%x does not fit a replay (16 bits)\n",
                             lineNumber, static_cast<unsigned>(pad));
                return 2;
            }
            if (frame == ReplayFile_FrameCap) {
                std::fprintf(stderr, "kelmo-replay: line %llu: a replay holds at most %s frames\n", lineNumber,
                             ReplayError_Count(ReplayFile_FrameCap).text);
                return 2;
            }
            PlayFrame(pad);
            ReplayPads_Write(pads, pad);
            ++frame;
        } else if (result == PadLineResult::Frame) {
            PlayFrame(pad);
            TraceJson_WriteFrame(stdout, ++frame, Kelmo_Record());
            if (std::ferror(stdout))
                return WriteError();
        }
        line.Reset();
        kept = 0;
        lineLength = 0;
        ++lineNumber;
        return 0;
    };
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            const unsigned char c = buffer[i];
            if (c == '\n') {
                if (const int status = endLine())
                    return status;
                continue;
            }
            line.Feed(c);
            if (kept < ShownLineBytes)
                head[kept++] = c;
            ++lineLength;
        }
    }
    if (std::ferror(stdin)) {
        std::fprintf(stderr, "kelmo-replay: cannot read the pad script: %s\n", std::strerror(errno));
        return 2;
    }
    // A last line with no line end still counts.
    if (lineLength > 0)
        if (const int status = endLine())
            return status;
    if (options.write)
        return WriteReplay(options, pads);
    return Flushed();
}

// --- replay files -----------------------------------------------------------------------

enum class ReplayMode { Frames, Verify, Link };

// Reads the file whole if it is a regular file of at most a byte past the size cap (one
// that long is refused by ReplayFile_Read with its own line). A FIFO, a device or a folder
// named on the command line is refused at once rather than read without end.
bool LoadFile(const char* path, std::vector<std::uint8_t>& bytes)
{
    const char* why = nullptr;
    if (!RegularFile_Read(path, ReplayFile_SizeCap + 1, bytes, &why)) {
        if (why == RegularFile_TooLarge)
            std::fprintf(stderr, "kelmo-replay: %s: file is over 1 MiB\n", path);
        else
            std::fprintf(stderr, "kelmo-replay: %s: cannot open: %s\n", path, why);
        return false;
    }
    return true;
}

// The first frame at which the score went past `limit`, and the last at which it changed.
struct ScoreTrail {
    std::uint32_t firstPast = 0; // 0: never
    std::uint32_t lastChange = 0;
};

int Verify(const char* path, const ReplayHeader& header, std::uint32_t frames, const ScoreTrail& trail)
{
    const int score = Kelmo_Score();
    const std::uint64_t hash = Kelmo_StateHash();
    PrintOutcome("replayed", frames, score, hash);
    PrintOutcome("header", header.frames, header.score, header.hash);
    if (const int status = Flushed())
        return status;
    if (frames != header.frames) {
        std::fprintf(stderr, "kelmo-replay: %s: the replay ran %s frames; its header says %s\n", path,
                     ReplayError_Count(frames).text, ReplayError_Count(header.frames).text);
        return 3;
    }
    if (score != header.score && trail.firstPast != 0) {
        std::fprintf(stderr, "kelmo-replay: %s: the score differs from frame %s on, where it passes the header's %d "
                     "(it ends at %d)\n", path, ReplayError_Count(trail.firstPast).text, header.score, score);
        return 3;
    }
    if (score != header.score && trail.lastChange == 0) {
        std::fprintf(stderr, "kelmo-replay: %s: the score ends at %d and never changed; the header says %d\n", path,
                     score, header.score);
        return 3;
    }
    if (score != header.score) {
        std::fprintf(stderr, "kelmo-replay: %s: the score ends at %d, set at frame %s; the header says %d\n", path,
                     score, ReplayError_Count(trail.lastChange).text, header.score);
        return 3;
    }
    if (hash != header.hash) {
        std::fprintf(stderr, "kelmo-replay: %s: frame count and score match, but the final hash differs (the header "
                     "holds no hash of an earlier frame to say where the games part)\n", path);
        return 3;
    }
    std::printf("%s: frame count, score and final hash match\n", path);
    return Flushed();
}

int RunReplay(ReplayMode mode, const char* path, const char* base)
{
    std::vector<std::uint8_t> bytes;
    ReplayError error;
    if (std::strcmp(path, "-") == 0) {
        path = "standard input";
        std::vector<std::uint8_t> input;
        const char* why = nullptr;
        if (!RegularFile_ReadInput(ReplayLink_InputCap, input, &why)) {
            std::fprintf(stderr, "kelmo-replay: standard input: %s\n",
                         why == RegularFile_TooLarge ? "more than a replay file or a link holds" : why);
            return 2;
        }
        if (!ReplayLink_FromInput(input, bytes, error)) {
            std::fprintf(stderr, "kelmo-replay: standard input: %s\n", error.text);
            return 2;
        }
    } else if (std::strstr(path, "#r=") != nullptr) {
        if (!ReplayLink_Read(path, std::strlen(path), bytes, error)) {
            std::fprintf(stderr, "kelmo-replay: %s\n", error.text);
            return 2;
        }
        path = "link";
    } else if (!LoadFile(path, bytes)) {
        return 2;
    }
    Replay replay;
    if (!ReplayFile_Read(bytes.data(), bytes.size(), static_cast<std::uint32_t>(Kelmo_RulesVersion()), replay,
                         error)) {
        std::fprintf(stderr, "kelmo-replay: %s: %s\n", path, error.text);
        return 2;
    }
    if (mode == ReplayMode::Link) {
        std::string address = base ? base : "";
        address = address.substr(0, address.find('#'));
        address += ReplayLink_Make(bytes.data(), bytes.size());
        std::printf("%s\n", address.c_str());
        if (address.size() > ReplayLink_ArgumentCap)
            std::fprintf(stderr, "kelmo-replay: this link is %s characters, too long for a command line (%s at "
                         "most): give it on standard input (-) or use the file instead\n",
                         ReplayError_Count(address.size()).text, ReplayError_Count(ReplayLink_ArgumentCap).text);
        return Flushed();
    }

    const ReplayHeader& header = replay.header;
    StartGame(header.seed, header.missingImages);
    static PadReader pads;
    ReplayPads_StartReading(pads, replay.pads, replay.padSize, header.frames);
    ScoreTrail trail;
    int score = Kelmo_Score();
    std::uint32_t frame = 0;
    for (int pad; (pad = ReplayPads_Read(pads)) >= 0;) {
        PlayFrame(pad);
        ++frame;
        if (mode == ReplayMode::Frames) {
            TraceJson_WriteFrame(stdout, frame, Kelmo_Record());
            if (std::ferror(stdout))
                return WriteError();
            continue;
        }
        const int now = Kelmo_Score();
        if (now != score)
            trail.lastChange = frame;
        if (now > header.score && trail.firstPast == 0)
            trail.firstPast = frame;
        score = now;
    }
    // Read whole once already: the data cannot fail now.
    if (pads.failed) {
        std::fprintf(stderr, "kelmo-replay: %s: %s\n", path, pads.error.text);
        return 2;
    }
    if (mode == ReplayMode::Frames)
        return Flushed();
    return Verify(path, header, frame, trail);
}

bool ParsePlayedAt(const char* text, std::int64_t& value)
{
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    value = parsed;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--layout") == 0) {
        TraceJson_WriteLayout(stdout);
        return Flushed();
    }
    PadLineOptions options;
    bool padLineOptions = false;
    ReplayMode mode = ReplayMode::Frames;
    const char* replayPath = nullptr;
    const char* base = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--seed") == 0 && hasValue) {
            if (!PadLine_Number(argv[++i], 0xffffffffu, options.seed))
                return Usage("--seed takes a number from 0 to 4294967295");
            padLineOptions = true;
        } else if (std::strcmp(arg, "--missing") == 0 && hasValue) {
            const char* name = argv[++i];
            const int image = KnownImage(name);
            if (image < 0) {
                std::string known;
                for (const char* file : Kit_ImageFiles)
                    known += (known.empty() ? "" : ", ") + std::string(file);
                return Usage((std::string("--missing ") + name + ": not an image of the game (" + known + ")").c_str());
            }
            if (options.missingImages >> image & 1)
                return Usage((std::string("--missing ") + name + " given twice").c_str());
            options.missingImages |= 1u << image;
            padLineOptions = true;
        } else if (std::strcmp(arg, "--write") == 0 && hasValue) {
            options.write = argv[++i];
            padLineOptions = true;
        } else if (std::strcmp(arg, "--played-at") == 0 && hasValue) {
            if (!ParsePlayedAt(argv[++i], options.playedAt))
                return Usage("--played-at takes seconds since 1970 (UTC)");
            padLineOptions = true;
        } else if ((std::strcmp(arg, "--verify") == 0 || std::strcmp(arg, "--link") == 0) && hasValue
                   && replayPath == nullptr) {
            mode = arg[2] == 'v' ? ReplayMode::Verify : ReplayMode::Link;
            replayPath = argv[++i];
        } else if (std::strcmp(arg, "--base") == 0 && hasValue) {
            base = argv[++i];
        } else if ((arg[0] != '-' || std::strcmp(arg, "-") == 0) && replayPath == nullptr) {
            replayPath = arg;
        } else {
            return Usage((std::string("unknown argument: ") + arg).c_str());
        }
    }
    if (replayPath != nullptr && padLineOptions)
        return Usage("a replay file brings its own seed and images; --seed, --missing, --write and --played-at "
                     "are for pad lines");
    if (base != nullptr && mode != ReplayMode::Link)
        return Usage("--base goes with --link");
    if (options.playedAt >= 0 && options.write == nullptr)
        return Usage("--played-at goes with --write");
    if (replayPath != nullptr)
        return RunReplay(mode, replayPath, base);
    return RunPadLines(options);
}
