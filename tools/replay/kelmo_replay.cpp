// kelmo-replay: runs frames of the game without a window, one pad state per input line,
// and prints each frame as a line of JSON.
//
//   kelmo-replay [--seed N] [--missing NAME]... < pads.txt
//   kelmo-replay --layout        where the game screen's parts lie in the picture
#include "main/scenes.h"
#include "model/blocks_game.h"
#include "platform/kit.h"
#include "platform/scripted/scripted_kit.h"
#include "tools/replay/pad_line.h"
#include "tools/replay/trace_json.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage(const char* message)
{
    std::fprintf(stderr, "kelmo-replay: %s\nusage: kelmo-replay [--seed N] [--missing NAME]... < pads\n       kelmo-replay --layout\n", message);
    return 2;
}

// The images the game loads, by the names --missing takes.
const char* const ImageNames[] = {"Result.bmp", "tetblock.bmp", "FieldFrame.png", "gameover.png", "tetblockover.bmp"};

bool KnownImage(const char* name)
{
    for (const char* known : ImageNames) {
        if (std::strcmp(name, known) == 0) {
            return true;
        }
    }
    return false;
}

// The start of a bad line for the error message: enough to find it, never the whole of a
// huge line, and control bytes shown as escapes.
constexpr std::size_t ShownBytes = 64;

// Takes the kept bytes and the line's full length. A 100-byte line shows its first 64 bytes and
// then "... (100 bytes)".
std::string Shown(const unsigned char* start, std::size_t kept, unsigned long long length)
{
    std::string text;
    char escape[8];
    for (std::size_t i = 0; i < kept; ++i) {
        const unsigned char c = start[i];
        // The backslash is escaped too, as \x5c, so a literal "\x09" in the input can't be
        // mistaken for a tab.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            text.push_back(static_cast<char>(c));
        } else {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            text += escape;
        }
    }
    if (length > kept) {
        text += "... (" + std::to_string(length) + " bytes)";
    }
    return text;
}

// Reads errno, so call it straight after the failed write, before anything else can change it.
int WriteError()
{
    std::fprintf(stderr, "kelmo-replay: cannot write the frames: %s\n", std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--layout") == 0) {
        TraceJson_WriteLayout(stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : WriteError();
    }
    std::uint32_t seed = 1;
    ScriptedKit_Reset();
    std::vector<std::string> missing;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            if (!PadLine_Number(argv[++i], 0xffffffffu, seed))
                return Usage("--seed takes a number from 0 to 4294967295");
        } else if (std::strcmp(argv[i], "--missing") == 0 && i + 1 < argc) {
            const char* name = argv[++i];
            if (!KnownImage(name))
                return Usage((std::string("--missing ") + name
                    + ": not an image of the game (Result.bmp, tetblock.bmp, FieldFrame.png, gameover.png, "
                      "tetblockover.bmp)").c_str());
            if (std::find(missing.begin(), missing.end(), name) != missing.end())
                return Usage((std::string("--missing ") + name + " given twice").c_str());
            missing.push_back(name);
            ScriptedKit_FailLoad(name);
        } else {
            return Usage((std::string("unknown argument: ") + argv[i]).c_str());
        }
    }
    Kit_SeedRandom(seed);

    static BlocksGame game;
    Game_StartUp(game);

    static unsigned char buffer[1 << 16];
    unsigned char head[ShownBytes];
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
        if (result == PadLineResult::Frame) {
            ScriptedKit_SetPad(pad);
            ScriptedKit_BeginFrame();
            Game_FrameBody(game);
            TraceJson_WriteFrame(stdout, ++frame, game);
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
            if (kept < ShownBytes)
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
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return WriteError();
    return 0;
}
