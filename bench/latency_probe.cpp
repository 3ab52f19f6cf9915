// Input-to-screen latency of a window, seen from outside as a player's X server sees it.
//
//   kelmo_latency_probe [--no-shm] WINDOW PRESSES KEY [KEY...]
//
// WINDOW is an X window id showing a 640 x 480 picture, 1:1 or scaled by a whole factor and
// centred (the factor and the offset come from the window's own size). The probe watches the
// picture's well (x 240..399, y 64..399 of the picture, scaled alike) and, PRESSES times:
// waits until the well has been still for 60 ms, waits a random part of a frame (so the
// press falls at a random phase of the window's 60 Hz loop), presses the next KEY (keysym
// names, used in turn) through XTest, polls the well every 0.25 ms (XGetImage, through
// shared memory unless --no-shm is given) until a pixel differs from the picture before the
// press, and releases the key.
//
// One line per press on standard output: the latency in milliseconds, or "miss" when the
// well did not change within a second. The window's geometry and the cost of one poll go to
// standard error.
#include "display/layout.h"
#include "platform/kit.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr double StillMs = 60.0;
constexpr double PollMs = 0.25;
constexpr double FrameMs = 1000.0 / 60.0;
constexpr double GiveUpMs = 1000.0;
// A window that never settles (an animation in the well) must not hang the probe.
constexpr double SettleLimitMs = 5000.0;

double NowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void SleepMs(double ms)
{
    if (ms <= 0) {
        return;
    }
    timespec span;
    span.tv_sec = static_cast<time_t>(ms / 1000.0);
    span.tv_nsec = static_cast<long>((ms - static_cast<double>(span.tv_sec) * 1000.0) * 1e6);
    nanosleep(&span, nullptr);
}

struct Area {
    int x, y, w, h;
};

int xErrors = 0;
int CountError(Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

// Reads the region through MIT-SHM where the server offers it: the same pixels as
// XGetImage, without sending them over the socket, so a poll costs a few tens of
// microseconds instead of most of a millisecond and the probe does not load the server it
// measures. --no-shm forces plain XGetImage.
class Grabber {
public:
    Grabber(Display* display, Window window, Area area, bool shm)
        : display_(display)
        , window_(window)
        , area_(area)
    {
        if (shm && XShmQueryExtension(display)) {
            StartShm();
        }
    }

    ~Grabber() { Release(); }

    // Before the display closes.
    void Release()
    {
        if (shared_ != nullptr) {
            XShmDetach(display_, &segment_);
            XSync(display_, False);
            XDestroyImage(shared_);
            shmdt(segment_.shmaddr);
            shared_ = nullptr;
        }
    }

    bool Shared() const { return shared_ != nullptr; }

    // The area's pixels into out; false when the window cannot be read (gone, unmapped).
    bool Grab(std::vector<std::uint32_t>* out)
    {
        XImage* image = shared_;
        if (image != nullptr) {
            if (!XShmGetImage(display_, window_, image, area_.x, area_.y, AllPlanes)) {
                return false;
            }
        } else {
            image = XGetImage(display_, window_, area_.x, area_.y, static_cast<unsigned>(area_.w),
                              static_cast<unsigned>(area_.h), AllPlanes, ZPixmap);
            if (image == nullptr) {
                return false;
            }
        }
        const size_t width = static_cast<size_t>(area_.w);
        out->resize(width * static_cast<size_t>(area_.h));
        for (int y = 0; y < area_.h; ++y) {
            std::uint32_t* to = out->data() + static_cast<size_t>(y) * width;
            if (image->bits_per_pixel == 32) {
                std::memcpy(to, image->data + static_cast<long>(y) * image->bytes_per_line, width * 4);
            } else {
                for (int x = 0; x < area_.w; ++x) {
                    to[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y));
                }
            }
        }
        if (image != shared_) {
            XDestroyImage(image);
        }
        return true;
    }

private:
    void StartShm()
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window_, &attributes)) {
            return;
        }
        XImage* image = XShmCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                        nullptr, &segment_, static_cast<unsigned>(area_.w),
                                        static_cast<unsigned>(area_.h));
        if (image == nullptr) {
            return;
        }
        segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            XDestroyImage(image);
            return;
        }
        segment_.shmaddr = image->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        segment_.readOnly = False;
        const bool attached = segment_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &segment_);
        XSync(display_, False);
        // Marked for removal now, so the segment goes with the last detach even on a crash.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        if (!attached || xErrors != 0) {
            if (segment_.shmaddr != reinterpret_cast<char*>(-1)) {
                shmdt(segment_.shmaddr);
            }
            image->data = nullptr;
            XDestroyImage(image);
            xErrors = 0;
            return;
        }
        shared_ = image;
    }

    Display* display_;
    Window window_;
    Area area_;
    XShmSegmentInfo segment_{};
    XImage* shared_ = nullptr;
};

int Fail(const char* what)
{
    std::fprintf(stderr, "kelmo_latency_probe: %s\n", what);
    return 1;
}

// XGetImage reads only what lies on the screen.
int Unreadable()
{
    return Fail("cannot read the well (the window gone, or the well not wholly on the screen)");
}

} // namespace

int main(int argc, char** argv)
{
    bool shm = true;
    if (argc > 1 && std::strcmp(argv[1], "--no-shm") == 0) {
        shm = false;
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: kelmo_latency_probe [--no-shm] WINDOW PRESSES KEY [KEY...]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int presses = std::atoi(argv[2]);
    if (window == 0 || presses <= 0 || presses > 10000) {
        return Fail("bad WINDOW or PRESSES");
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return Fail("cannot open the display");
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        return Fail("the X server has no XTest");
    }
    XSetErrorHandler(CountError);

    std::vector<KeyCode> keys;
    for (int i = 3; i < argc; ++i) {
        const KeySym sym = XStringToKeysym(argv[i]);
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0) {
            std::fprintf(stderr, "kelmo_latency_probe: no key for '%s'\n", argv[i]);
            return 1;
        }
        keys.push_back(code);
    }

    // The picture's scale and place come from the window's size as it is now.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        return Fail("cannot read the window's geometry");
    }
    int scale = std::min(attributes.width / Kit_PictureWidth, attributes.height / Kit_PictureHeight);
    if (scale < 1) {
        scale = 1;
    }
    const int left = (attributes.width - Kit_PictureWidth * scale) / 2;
    const int top = (attributes.height - Kit_PictureHeight * scale) / 2;
    const Area well{left + Layout_Well.x * scale, top + Layout_Well.y * scale, Well_Columns * Cell_Pixels * scale,
                    Well_Rows * Cell_Pixels * scale};
    if (well.x < 0 || well.y < 0 || well.x + well.w > attributes.width || well.y + well.h > attributes.height) {
        return Fail("the window is smaller than the picture");
    }
    std::fprintf(stderr, "window %dx%d, picture scaled %dx at (%d, %d), polling %dx%d at (%d, %d)\n",
                 attributes.width, attributes.height, scale, left, top, well.w, well.h, well.x, well.y);

    Grabber grabber(display, window, well, shm);
    std::vector<std::uint32_t> before, now;
    std::mt19937 random(static_cast<unsigned>(NowMs()));
    std::uniform_real_distribution<double> phase(0.0, FrameMs);
    double pollCost = 0;
    long polls = 0;
    for (int press = 0; press < presses; ++press) {
        // Still for StillMs: any change (a gravity step, the previous key's echo) restarts it.
        if (!grabber.Grab(&before)) {
            return Unreadable();
        }
        const double settleStart = NowMs();
        double stillSince = settleStart;
        while (NowMs() - stillSince < StillMs) {
            if (NowMs() - settleStart > SettleLimitMs) {
                return Fail("the well never stood still for 60 ms");
            }
            SleepMs(PollMs);
            if (!grabber.Grab(&now)) {
                return Unreadable();
            }
            if (now != before) {
                before.swap(now);
                stillSince = NowMs();
            }
        }
        SleepMs(phase(random));
        if (!grabber.Grab(&before)) {
            return Unreadable();
        }

        const KeyCode key = keys[static_cast<size_t>(press) % keys.size()];
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XFlush(display);
        const double pressed = NowMs();
        double seen = -1;
        while (NowMs() - pressed < GiveUpMs) {
            const double pollStart = NowMs();
            const bool ok = grabber.Grab(&now);
            pollCost += NowMs() - pollStart;
            ++polls;
            if (!ok) {
                return Unreadable();
            }
            if (now != before) {
                seen = NowMs();
                break;
            }
            SleepMs(PollMs);
        }
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
        if (seen < 0) {
            std::printf("miss\n");
        } else {
            std::printf("%.2f\n", seen - pressed);
        }
        std::fflush(stdout);
    }
    std::fprintf(stderr, "one poll of the well (%s) took %.3f ms on average\n",
                 grabber.Shared() ? "XShmGetImage" : "XGetImage", polls > 0 ? pollCost / polls : 0.0);
    grabber.Release();
    XCloseDisplay(display);
    return xErrors == 0 ? 0 : Fail("X errors while probing");
}
