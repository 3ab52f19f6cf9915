// Runs the SDL kit without a screen or speakers: SDL's dummy video driver with the software
// renderer, its dummy audio driver, and a private runtime folder for the instance lock.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdint>
#include <string>
#include <vector>

// A folder of its own under the system's temporary folder, removed with its files at the
// end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// The kit on SDL's dummy video driver with the disk audio driver writing what it would play to
// `folder`/out.raw, the instance lock in `folder`; StopDiskAudio gives the dummy audio back.
void UseDiskAudio(const TempFolder& folder);
void StopDiskAudio();

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);
// Sets (value not null) or removes an environment variable.
void SetEnvironment(const char* name, const char* value);
std::vector<unsigned char> ReadFile(const std::string& path);

class KitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempFolder folder;
};

// The back buffer as 0xRRGGBB values, read after the frame's draws.
class Screen {
public:
    Screen();
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * 640 + x]; }
    // Pixels of exactly this colour inside the rectangle.
    int Count(int x, int y, int w, int h, std::uint32_t color) const;

private:
    std::vector<std::uint32_t> pixels;
};

// Events as the system would deliver them, queued for the next pump.
void PushKey(SDL_Scancode key, bool down, bool repeat = false);
// A key typed by what it means (SDLK_PLUS), pressed and released, as the watcher reads it.
void PushTyped(SDL_Keycode key);
void PushWindowEvent(SDL_WindowEventID what);
void PushQuit();

// Counts the blocks SDL allocates while it lives (SDL and its image and font libraries
// allocate through SDL_malloc), and the largest one asked for.
class WatchSdlAllocations {
public:
    WatchSdlAllocations();
    ~WatchSdlAllocations();
    WatchSdlAllocations(const WatchSdlAllocations&) = delete;
    WatchSdlAllocations& operator=(const WatchSdlAllocations&) = delete;
    long Count() const;
    size_t Largest() const;
};
