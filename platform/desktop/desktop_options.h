// The desktop program's command line. With no argument it plays; it also watches a
// replay and lists its options. Anything else is refused with one line. The desktop
// entries put --from-desktop first: started from a menu or a file manager there is no
// terminal, so a watch that cannot start also shows its line in a message box.
#pragma once

#include <cstddef>

enum class DesktopAction { Play, Watch, Help, Refuse };

struct DesktopOptions {
    DesktopAction action = DesktopAction::Play;
    const char* watch = nullptr; // Watch: a file, a link or "last"
    bool fromDesktop = false;    // --from-desktop came first
    char problem[256] = "";      // Refuse: what was wrong
};

DesktopOptions DesktopOptions_Parse(int argc, const char* const* argv);
// What `kelmo --help` prints: the options, where replays are kept, and kelmo-replay.
extern const char* const DesktopOptions_Help;
