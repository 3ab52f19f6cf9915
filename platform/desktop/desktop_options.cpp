/*
 * Turns the command line into the single value main switches on, and holds the help text main
 * prints. The first argument picks the action and the count of those after it is checked, so a
 * surplus one is refused, not ignored. Nothing is opened or printed here.
 */
#include "platform/desktop/desktop_options.h"

#include <cstdio>
#include <cstring>

// Printed with fputs, not as a format, so the percent signs in %APPDATA% stand as they are.
const char* const DesktopOptions_Help =
    "usage: kelmo                  play\n"
    "       kelmo --watch FILE     watch a replay: a .kelr file or a link to one\n"
    "       kelmo --watch last     watch the game played last\n"
    "       kelmo --watch -        watch a replay file or link from standard input\n"
    "       kelmo --help           this text\n"
    "\n"
    "Every game is kept as a replay when it ends, named by date, time and score, in\n"
#if defined(_WIN32)
    "%APPDATA%\\Kelmo\\replays\\.\n"
#else
    "$XDG_DATA_HOME/kelmo/replays/ (by default ~/.local/share/kelmo/replays/).\n"
#endif
    "\n"
    "Keys while watching: Space pause; . one frame forward while paused; + and - speed\n"
    "(1/4x to 8x); Home back to the start; End straight to the result; Esc quit.\n"
    "\n"
    "kelmo-replay --verify FILE checks that a replay plays to the frame count, score and\n"
    "hash its file holds; kelmo-replay --link FILE prints it as a link to the game's page.\n"
    "Both take - as well. A link too long for a command line (over 131,071 characters)\n"
    "goes on standard input: kelmo --watch - < link.txt.\n";

DesktopOptions DesktopOptions_Parse(int argc, const char* const* argv)
{
    DesktopOptions options;
    // Cuts the line to fit problem, always ending it with a null; each format must hold exactly
    // one %s.
    auto refuse = [&options](const char* format, const char* what) {
        options.action = DesktopAction::Refuse;
        std::snprintf(options.problem, sizeof options.problem, format, what);
        return options;
    };
    // The defaults already mean Play.
    if (argc <= 1) {
        return options;
    }
    const char* first = argv[1];
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        if (argc > 2) {
            return refuse("--help takes nothing after it (%s)", argv[2]);
        }
        options.action = DesktopAction::Help;
        return options;
    }
    if (std::strcmp(first, "--watch") == 0) {
        // The count is tested first, since argv[2] is null when --watch comes last.
        if (argc < 3 || argv[2][0] == '\0') {
            return refuse("%s needs a replay: a file, a link or 'last'", first);
        }
        if (argc > 3) {
            return refuse("one replay at a time (%s is one too many)", argv[3]);
        }
        options.action = DesktopAction::Watch;
        // Points into argv, not a copy: argv must outlive the options.
        options.watch = argv[2];
        return options;
    }
    // 18 characters of text and at most 200 of the argument fit the 256 bytes.
    return refuse("unknown argument: %.200s", first);
}
