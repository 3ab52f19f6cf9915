// Program entry of the desktop build. SDL.h comes first so that on Windows SDL2main can turn
// this main into the GUI entry point.
#include <SDL.h>

#include "platform/desktop/desktop_options.h"
#include "platform/desktop/desktop_run.h"

#include <cstdio>

int main(int argc, char* argv[])
{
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
