// Small X11 helper for the real-window tests.
//   window_helper close WINDOW   asks the window to close as a window manager's close
//                                button does (WM_PROTOCOLS / WM_DELETE_WINDOW)
//   window_helper clock          prints the clock the game's frame log uses, in ns
//   window_helper cover X Y W H MS
//                                maps a plain window over that part of the screen, past any
//                                window manager, and takes it away after MS milliseconds: what
//                                it covered is exposed
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

int Close(const char* windowText)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_helper: cannot open the display\n");
        return 1;
    }
    const Window window = std::strtoul(windowText, nullptr, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0 ? 0 : 1;
}

// SDL's performance counter on Linux reads this clock in nanoseconds.
int Clock()
{
    timespec now;
#if defined(CLOCK_MONOTONIC_RAW)
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
#else
    clock_gettime(CLOCK_MONOTONIC, &now);
#endif
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    return 0;
}

int Cover(char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_helper: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, screen);
    const Window cover = XCreateWindow(display, RootWindow(display, screen), std::atoi(argv[2]), std::atoi(argv[3]),
                                       static_cast<unsigned>(std::atoi(argv[4])), static_cast<unsigned>(std::atoi(argv[5])),
                                       0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[6])));
    XDestroyWindow(display, cover);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        return Close(argv[2]);
    }
    if (argc == 2 && std::strcmp(argv[1], "clock") == 0) {
        return Clock();
    }
    if (argc == 7 && std::strcmp(argv[1], "cover") == 0) {
        return Cover(argv);
    }
    std::fprintf(stderr, "usage: window_helper close WINDOW | window_helper clock | window_helper cover X Y W H MS\n");
    return 2;
}
