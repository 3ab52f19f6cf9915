#include "kit_fixture.h"

#include "platform/kit.h"
#include "platform/sdl/sdl_draws.h"
#include "platform/sdl/sdl_kit.h"
#include "harness/sdl_alloc_counter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#if !defined(_WIN32)
#include <unistd.h> // environ
#endif

TempFolder::TempFolder()
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        const std::filesystem::path candidate = base / ("kelmo-test-" + std::to_string(std::random_device()()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            // Private, as a runtime folder must be for the instance lock.
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
            path = candidate.generic_string();
        }
    }
    if (path.empty()) {
        ADD_FAILURE() << "cannot make a temporary folder";
    }
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void SetEnvironment(const char* name, const char* value)
{
#if defined(_WIN32)
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

namespace {

// The kit keeps the player's sound setting in the settings folder: the tests' own, for the
// whole run, unless a test sets another.
TempFolder& SettingsHome()
{
    static TempFolder home;
    return home;
}

// The kit runs on SDL's dummy driver whatever session the tests are started from: a desktop
// terminal, a bare shell or CI give the same result, and no window reaches the caller's
// display. Whatever SDL, its D-Bus helpers or the kit would read from the caller is cleared
// once, before any test; each test sets what it needs on top.
void HoldOwnEnvironment()
{
    const char* const cleared[] = {
        "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
        "XMODIFIERS", "GTK_IM_MODULE", "QT_IM_MODULE", "KELMO_FRAME_LOG", "KELMO_PRESENT", "XDG_CACHE_HOME",
    };
    for (const char* name : cleared) {
        SetEnvironment(name, nullptr);
    }
#if !defined(_WIN32)
    // Every SDL_ variable is a hint or a driver choice of the caller's.
    std::vector<std::string> sdlNames;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("SDL_", 0) == 0) {
            sdlNames.push_back(text.substr(0, text.find('=')));
        }
    }
    for (const std::string& name : sdlNames) {
        SetEnvironment(name.c_str(), nullptr);
    }
    // No session or system bus: SDL's D-Bus helpers fail at once instead of reaching the
    // caller's desktop, or starting a bus through X11 autolaunch.
    SetEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelmo-tests-no-bus");
    SetEnvironment("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kelmo-tests-no-bus");
#endif
    SetEnvironment("SDL_VIDEODRIVER", "dummy");
    // Sound goes nowhere: tests make no noise on a machine with speakers, and one without a
    // sound card gives the same result.
    SetEnvironment("SDL_AUDIODRIVER", "dummy");
    // Tests that start the kit set their own runtime folder; until then the lock has nowhere
    // of the caller's to go.
    SetEnvironment("XDG_RUNTIME_DIR", nullptr);
#if defined(_WIN32)
    SetEnvironment("APPDATA", SettingsHome().Path().c_str());
#else
    SetEnvironment("XDG_CONFIG_HOME", SettingsHome().Path().c_str());
#endif
    SetEnvironment("KELMO_SOUND", nullptr);
}

[[maybe_unused]] const bool environmentHeld = (HoldOwnEnvironment(), true);

} // namespace

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void KitTest::SetUp()
{
    SetEnvironment("SDL_VIDEODRIVER", "dummy");
    SetEnvironment("SDL_AUDIODRIVER", "dummy");
    SetEnvironment("XDG_RUNTIME_DIR", folder.Path().c_str());
    ASSERT_EQ(Kit_Start(), 0) << SDL_GetError();
    ASSERT_EQ(Kit_Pump(), 0);
    ASSERT_EQ(Kit_Clear(), 0);
}

void KitTest::TearDown()
{
    Kit_End();
}

Screen::Screen() : pixels(640 * 480)
{
    // The kit draws a frame only at its end; the frame's draws so far are read here.
    SdlDraws_DrawRecorded();
    const SDL_Rect all{0, 0, 640, 480};
    if (SDL_RenderReadPixels(SdlKit_Renderer, &all, SDL_PIXELFORMAT_RGB888, pixels.data(), 640 * 4) != 0) {
        ADD_FAILURE() << "cannot read the back buffer: " << SDL_GetError();
    }
    for (std::uint32_t& pixel : pixels) {
        pixel &= 0xFFFFFF;
    }
}

int Screen::Count(int x, int y, int w, int h, std::uint32_t color) const
{
    int count = 0;
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            count += At(column, row) == color ? 1 : 0;
        }
    }
    return count;
}

void PushKey(SDL_Scancode key, bool down, bool repeat)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&event);
}

void PushTyped(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

void PushWindowEvent(SDL_WindowEventID what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = SDL_GetWindowID(SdlKit_Window);
    SDL_PushEvent(&event);
}

void UseDiskAudio(const TempFolder& folder)
{
    SetEnvironment("SDL_VIDEODRIVER", "dummy");
    SetEnvironment("SDL_AUDIODRIVER", "disk");
    SetEnvironment("SDL_DISKAUDIOFILE", folder.File("out.raw").c_str());
    SetEnvironment("XDG_RUNTIME_DIR", folder.Path().c_str());
}

void StopDiskAudio()
{
    SetEnvironment("SDL_AUDIODRIVER", "dummy");
    SetEnvironment("SDL_DISKAUDIOFILE", nullptr);
    SetEnvironment("KELMO_SOUND", nullptr);
}

void PushQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

WatchSdlAllocations::WatchSdlAllocations()
{
    SdlAllocCounter_Install();
}

WatchSdlAllocations::~WatchSdlAllocations()
{
    SdlAllocCounter_Uninstall();
}

long WatchSdlAllocations::Count() const
{
    return static_cast<long>(SdlAllocCounter_Total());
}

size_t WatchSdlAllocations::Largest() const
{
    return SdlAllocCounter_Largest();
}
