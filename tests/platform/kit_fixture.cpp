#include "kit_fixture.h"

#include "platform/kit.h"
#include "platform/desktop/desktop_kit.h"
#include "tests/support/sdl_alloc_counter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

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

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void KitTest::SetUp()
{
    SetEnvironment("SDL_VIDEODRIVER", "dummy");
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

void PushWindowEvent(SDL_WindowEventID what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = SDL_GetWindowID(SdlKit_Window);
    SDL_PushEvent(&event);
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
