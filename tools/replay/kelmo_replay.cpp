// kelmo-replay: runs frames of the game without a window, one pad state per input line,
// and prints each frame as a line of JSON.
//
//   kelmo-replay [--seed N] [--missing NAME]... < pads.txt
#include "main/scenes.h"
#include "model/blocks_game.h"
#include "platform/kit.h"
#include "platform/scripted/scripted_kit.h"
#include "tools/replay/trace_json.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage(const char* message)
{
    std::fprintf(stderr, "kelmo-replay: %s\nusage: kelmo-replay [--seed N] [--missing NAME]... < pads\n", message);
    return 2;
}

bool ParseNumber(const char* text, unsigned long long limit, unsigned long long& value)
{
    if (!*text || *text == '-' || *text == '+')
        return false;
    char* end = nullptr;
    errno = 0;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex && !text[2])
        return false;
    value = std::strtoull(hex ? text + 2 : text, &end, hex ? 16 : 10);
    return errno == 0 && *end == '\0' && value <= limit && (!hex || text[2] != '-');
}

// The pad state on a line, or false when the line is malformed. `blank` says the line holds
// no frame at all.
bool ParseLine(std::string line, int& pad, bool& blank)
{
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos)
        line.erase(hash);
    const std::size_t first = line.find_first_not_of(" \t\r");
    blank = first == std::string::npos;
    if (blank)
        return true;
    const std::size_t last = line.find_last_not_of(" \t\r");
    unsigned long long value = 0;
    if (!ParseNumber(line.substr(first, last - first + 1).c_str(), 0x7fffffffULL, value))
        return false;
    pad = static_cast<int>(value);
    return true;
}

bool ReadLine(std::FILE* in, std::string& line)
{
    line.clear();
    int ch;
    while ((ch = std::fgetc(in)) != EOF) {
        if (ch == '\n')
            return true;
        line.push_back(static_cast<char>(ch));
    }
    return !line.empty();
}

} // namespace

int main(int argc, char* argv[])
{
    unsigned long long seed = 1;
    ScriptedKit_Reset();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 0xffffffffULL, seed))
                return Usage("--seed takes a number from 0 to 4294967295");
        } else if (std::strcmp(argv[i], "--missing") == 0 && i + 1 < argc) {
            ScriptedKit_FailLoad(argv[++i]);
        } else {
            return Usage((std::string("unknown argument: ") + argv[i]).c_str());
        }
    }
    Kit_SeedRandom(static_cast<std::uint32_t>(seed));

    static BlocksGame game;
    Game_StartUp(game);

    std::string line;
    int lineNumber = 0;
    int frame = 0;
    while (ReadLine(stdin, line)) {
        ++lineNumber;
        int pad = 0;
        bool blank = false;
        if (!ParseLine(line, pad, blank)) {
            std::fflush(stdout);
            std::fprintf(stderr, "kelmo-replay: line %d: not a pad state: %s\n", lineNumber, line.c_str());
            return 2;
        }
        if (blank)
            continue;
        ScriptedKit_SetPad(pad);
        ScriptedKit_BeginFrame();
        Game_FrameBody(game);
        TraceJson_WriteFrame(stdout, ++frame, game);
    }
    return 0;
}
