/*
 * Keeps a run's present times in memory and writes them out as text at the end, so no file work
 * disturbs the frames being timed. A non-null `times` is the switch: starting sets it, the two
 * recording calls do nothing without it, and finishing clears it.
 */
#include "platform/desktop/frame_log.h"

#include <SDL.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Half an hour at 60 frames a second; later frames are not recorded.
constexpr int Capacity = 60 * 60 * 30;

char logPath[4096];
// Two times a frame: present asked for, present returned.
std::uint64_t* times = nullptr;
int frameCount = 0;

struct PacingNote {
    // Kept as a pointer, not copied, so the text must live until the log is written;
    // Pacing_ModeName returns literals.
    const char* how;
    int frame;
};
PacingNote pacingNotes[16];
int pacingNoteCount = 0;

} // namespace

void FrameLog_Start()
{
    FrameLog_Finish();
    const char* path = std::getenv("KELMO_FRAME_LOG");
    if (path == nullptr || path[0] == '\0' || std::strlen(path) >= sizeof logPath) {
        return;
    }
    // A failed allocation leaves logging off and the game running.
    times = new (std::nothrow) std::uint64_t[2 * Capacity];
    if (times != nullptr) {
        std::strcpy(logPath, path);
    }
}

void FrameLog_Note(std::uint64_t asked, std::uint64_t shown)
{
    if (times != nullptr && frameCount < Capacity) {
        // Frame 3 fills slots 6 and 7.
        times[2 * frameCount] = asked;
        times[2 * frameCount + 1] = shown;
        ++frameCount;
    }
}

void FrameLog_Pacing(const char* how)
{
    if (times != nullptr && pacingNoteCount < 16) {
        // Kit_Present notes the frame first, so a change after frame 0 is marked from frame 1.
        pacingNotes[pacingNoteCount++] = PacingNote{how, frameCount};
    }
}

void FrameLog_Finish()
{
    // Kit_End may call this with no log started.
    if (times == nullptr) {
        return;
    }
    if (std::FILE* file = std::fopen(logPath, "w")) {
        std::fprintf(file, "# kelmo frame log: performance-counter times at which each present was asked for\n");
        std::fprintf(file, "# and at which it returned\n");
        std::fprintf(file, "# frequency %" PRIu64 "\n", static_cast<std::uint64_t>(SDL_GetPerformanceFrequency()));
        for (int i = 0; i < pacingNoteCount; ++i) {
            std::fprintf(file, "# pacing %s from frame %d\n", pacingNotes[i].how, pacingNotes[i].frame);
        }
        for (int i = 0; i < frameCount; ++i) {
            std::fprintf(file, "%" PRIu64 " %" PRIu64 "\n", times[2 * i], times[2 * i + 1]);
        }
        std::fclose(file);
    }
    delete[] times;
    times = nullptr;
    frameCount = 0;
    pacingNoteCount = 0;
}
