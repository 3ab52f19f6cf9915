/*
 * Gathers frame times in memory and writes them as text in one go at the end, so recording a frame
 * touches no file. A non-null times means recording is on: starting sets it, the two recording
 * calls do nothing without it, and finishing writes the log, frees the buffers and clears it.
 * Pacing notes share the frame count, so each carries the index of the next frame to be recorded.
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
// Whether each frame was presented.
bool* presents = nullptr;
int frameCount = 0;

struct PacingNote {
    // Only the pointer is kept and it is read when the log is written, so the text must live until
    // then.
    const char* how;
    int frame;
};
PacingNote pacingNotes[16];
int pacingNoteCount = 0;

} // namespace

void FrameLog_Start()
{
    // Writes out a recording still running, whose buffers would otherwise leak.
    FrameLog_Finish();
    const char* path = std::getenv("KELMO_FRAME_LOG");
    if (path == nullptr || path[0] == '\0' || std::strlen(path) >= sizeof logPath) {
        return;
    }
    times = new (std::nothrow) std::uint64_t[2 * Capacity];
    presents = new (std::nothrow) bool[Capacity];
    // Both buffers or neither, since the other functions test times alone before using presents.
    if (times == nullptr || presents == nullptr) {
        delete[] times;
        delete[] presents;
        times = nullptr;
        presents = nullptr;
    } else {
        std::strcpy(logPath, path);
    }
}

void FrameLog_Note(std::uint64_t asked, std::uint64_t shown, bool presented)
{
    if (times != nullptr && frameCount < Capacity) {
        // Frame 3 fills slots 6 and 7.
        times[2 * frameCount] = asked;
        times[2 * frameCount + 1] = shown;
        presents[frameCount] = presented;
        ++frameCount;
    }
}

void FrameLog_Pacing(const char* how)
{
    if (times != nullptr && pacingNoteCount < 16) {
        pacingNotes[pacingNoteCount++] = PacingNote{how, frameCount};
    }
}

void FrameLog_Finish()
{
    if (times == nullptr) {
        return;
    }
    if (std::FILE* file = std::fopen(logPath, "w")) {
        std::fprintf(file, "# kelmo frame log, a line a frame: performance-counter times at which its present was\n");
        std::fprintf(file, "# asked for and at which it returned, and 1 if it was presented, 0 if its picture was\n");
        std::fprintf(file, "# already on the screen (both times then when the frame ended)\n");
        std::fprintf(file, "# frequency %" PRIu64 "\n", static_cast<std::uint64_t>(SDL_GetPerformanceFrequency()));
        for (int i = 0; i < pacingNoteCount; ++i) {
            std::fprintf(file, "# pacing %s from frame %d\n", pacingNotes[i].how, pacingNotes[i].frame);
        }
        for (int i = 0; i < frameCount; ++i) {
            std::fprintf(file, "%" PRIu64 " %" PRIu64 " %d\n", times[2 * i], times[2 * i + 1], presents[i] ? 1 : 0);
        }
        std::fclose(file);
    }
    delete[] times;
    delete[] presents;
    times = nullptr;
    presents = nullptr;
    frameCount = 0;
    pacingNoteCount = 0;
}
