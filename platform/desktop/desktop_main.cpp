// Program entry of the desktop build. SDL.h comes first so that on Windows SDL2main can turn
// this main into the GUI entry point.
#include <SDL.h>

#include "platform/desktop/desktop_options.h"
#include "platform/desktop/desktop_run.h"

#include <cstdio>

#if !defined(_WIN32)
#include <csignal>
#endif

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// A Windows GUI program started from a command prompt prints nowhere: its help and its
// error lines go to that prompt's console instead. Output sent to a file or a pipe stays.
void JoinConsole()
{
    if (GetStdHandle(STD_ERROR_HANDLE) == nullptr && AttachConsole(ATTACH_PARENT_PROCESS)) {
        (void)std::freopen("CONOUT$", "w", stdout);
        (void)std::freopen("CONOUT$", "w", stderr);
    }
}

} // namespace
#endif

int main(int argc, char* argv[])
{
#if defined(_WIN32)
    JoinConsole();
#else
    // A display that hangs up while its connection is made, or a closed pipe on stdout,
    // must cost a write its error and the game its one line, not end the game unseen.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const DesktopOptions options = DesktopOptions_Parse(argc, argv);
    switch (options.action) {
    case DesktopAction::Help:
        std::fputs(DesktopOptions_Help, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case DesktopAction::Refuse:
        std::fprintf(stderr, "kelmo: %s (kelmo --help lists the options)\n", options.problem);
        return 2;
    case DesktopAction::Watch:
        return DesktopRun_Watch(options.watch);
    case DesktopAction::Play:
        break;
    }
    return DesktopRun_Play();
}
