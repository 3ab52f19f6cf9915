// Heap allocations a frame of the real game in its window. Runs the shipped program's own
// start-up and passes (main/frame_loop.cpp), recorded as the program records them
// (platform/desktop/recorder.h; KELMO_BENCH_RECORD=0 leaves the recorder out), and counts,
// phase by phase, the allocations
// through global operator new, through SDL's allocator and, below both, every malloc of the
// process (the window system's and the graphics drivers' included). The marks between the
// phases come from the kit calls the pass makes, which the link wraps (bench/CMakeLists.txt:
// --wrap), so the pass itself is the shipped one. Figures, not a test: see window_allocs.sh.
//
// Usage: kelmo_window_allocs [FRAMES]
//   Run from a folder holding Bitmap/; the font is looked for beside the program. Ends on
//   Esc, on closing the window or after FRAMES frames, and prints the figures.
#include "bench/alloc_counter.h"
#include "bench/libc_alloc_counter.h"
#include "harness/sdl_alloc_counter.h"
#include "main/frame_loop.h"
#include "main/scene_state.h"
#include "model/blocks_game.h"
#include "platform/desktop/recorder.h"
#include "platform/desktop/replay_store.h"
#include "platform/kit.h"
#include "platform/sdl/sdl_kit.h"
#include "platform/sdl/sdl_replay.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The first frames of a scene grow the renderer's buffers and settle the pacing.
constexpr int WarmUpFrames = 120;

enum Counter { Counter_New, Counter_Sdl, Counter_Libc, Counter_Count };
const char* const CounterNames[Counter_Count] = {"operator new", "SDL_malloc", "libc (process)"};

enum Phase { Phase_Pump, Phase_Present, Phase_ClearEsc, Phase_Body, Phase_Record, Phase_Count };
const char* const PhaseNames[Phase_Count] = {"Kit_Pump", "Kit_Present", "Kit_Clear + Kit_EscHeld", "Game_FrameBody",
    "Recorder_Frame"};

struct Counts {
    std::uint64_t of[Counter_Count];
};

Counts Now()
{
    return {{AllocCounter_Total(), SdlAllocCounter_Total(), LibcAllocCounter_Total()}};
}

// The marks of the pass under way: the counts at its start and after each phase.
Counts marks[Phase_Count + 1];
long frame = 0;

const char* Drivers()
{
    static char text[128];
    SDL_RendererInfo info{};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (SdlKit_Renderer == nullptr || SDL_GetRendererInfo(SdlKit_Renderer, &info) != 0)
        info.name = "none";
    std::snprintf(text, sizeof text, "video driver %s, renderer %s", driver != nullptr ? driver : "none", info.name);
    return text;
}

// Allocations of a set of frames: by phase and counter, the most in one frame, and how many
// frames allocated at all.
struct Tally {
    std::uint64_t frames = 0;
    std::uint64_t byPhase[Phase_Count][Counter_Count] = {};
    std::uint64_t most[Counter_Count] = {};
    std::uint64_t framesAllocating[Counter_Count] = {};
    std::uint64_t otherThreads = 0;

    void Add(const Counts (&marks)[Phase_Count + 1], std::uint64_t otherThreadAllocations)
    {
        ++frames;
        otherThreads += otherThreadAllocations;
        for (int c = 0; c < Counter_Count; ++c) {
            std::uint64_t frame = 0;
            for (int p = 0; p < Phase_Count; ++p) {
                const std::uint64_t n = marks[p + 1].of[c] - marks[p].of[c];
                byPhase[p][c] += n;
                frame += n;
            }
            most[c] = std::max(most[c], frame);
            if (frame > 0)
                ++framesAllocating[c];
        }
    }

    void Print(const char* title) const
    {
        std::printf("\n%s: %llu frames\n", title, static_cast<unsigned long long>(frames));
        if (frames == 0)
            return;
        const double n = static_cast<double>(frames);
        std::printf("  allocations a frame          %14s %14s %14s\n", CounterNames[0], CounterNames[1], CounterNames[2]);
        std::uint64_t total[Counter_Count] = {};
        for (int p = 0; p < Phase_Count; ++p) {
            std::printf("  %-28s", PhaseNames[p]);
            for (int c = 0; c < Counter_Count; ++c) {
                std::printf(" %14.3f", static_cast<double>(byPhase[p][c]) / n);
                total[c] += byPhase[p][c];
            }
            std::printf("\n");
        }
        std::printf("  %-28s", "whole frame");
        for (int c = 0; c < Counter_Count; ++c)
            std::printf(" %14.3f", static_cast<double>(total[c]) / n);
        std::printf("\n  %-28s", "most in one frame");
        for (int c = 0; c < Counter_Count; ++c)
            std::printf(" %14llu", static_cast<unsigned long long>(most[c]));
        std::printf("\n  %-28s", "frames allocating at all");
        for (int c = 0; c < Counter_Count; ++c)
            std::printf(" %14llu", static_cast<unsigned long long>(framesAllocating[c]));
        std::printf("\n  libc allocations by other threads (renderer's workers): %.3f a frame\n",
            static_cast<double>(otherThreads) / n);
    }
};

} // namespace

// The kit calls of the pass, wrapped by the link: a mark before and after each phase. The
// link wraps symbols, so these carry the C++ names of the kit's functions (GCC and Clang
// asm labels).
int RealPump() asm("__real__Z8Kit_Pumpv");
int RealPresent() asm("__real__Z11Kit_Presentv");
int RealEscHeld() asm("__real__Z11Kit_EscHeldv");
int WrapPump() asm("__wrap__Z8Kit_Pumpv");
int WrapPresent() asm("__wrap__Z11Kit_Presentv");
int WrapEscHeld() asm("__wrap__Z11Kit_EscHeldv");

int WrapPump()
{
    marks[0] = Now();
    SdlAllocCounter_At(frame, PhaseNames[Phase_Pump]);
    const int result = RealPump();
    marks[1] = Now();
    SdlAllocCounter_At(frame, PhaseNames[Phase_Present]);
    return result;
}

int WrapPresent()
{
    const int result = RealPresent();
    marks[2] = Now();
    SdlAllocCounter_At(frame, PhaseNames[Phase_ClearEsc]);
    return result;
}

int WrapEscHeld()
{
    const int result = RealEscHeld();
    marks[3] = Now();
    SdlAllocCounter_At(frame, PhaseNames[Phase_Body]);
    return result;
}

int main(int argc, char** argv)
{
    // Before any other SDL call: SDL frees with the allocator set when it frees.
    if (!SdlAllocCounter_Install()) {
        std::fprintf(stderr, "kelmo_window_allocs: cannot count SDL's allocations\n");
        return 1;
    }
    LibcAllocCounter_MarkMainThread();
    const long frameLimit = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;

    // The replays folder and the recorder, as the program starts them (desktop/play_run.cpp).
    const char* record = std::getenv("KELMO_BENCH_RECORD");
    const bool recording = record == nullptr || std::strcmp(record, "0") != 0;
    static UserFolder replays;
    UserFileError error;
    if (recording && !ReplayStore_Open(replays, error)) {
        std::fprintf(stderr, "kelmo_window_allocs: %s\n", error.text);
        return 1;
    }

    const Counts beforeStart = Now();
    if (Kelmo_Start() == -1)
        return 1;
    Kelmo_Restart();
    if (recording)
        Recorder_Start(replays, SdlKit_ClockSeed, SdlReplay_MissingImages());
    const Counts afterStart = Now();
    const BlocksGame& game = Kelmo_Record();

    Tally title, gameWarmUp, play, result;
    int gameFrames = 0;
    int locks = 0;
    for (; frameLimit <= 0 || frame < frameLimit; ++frame) {
        const int scene = Scene;
        const bool pausedBefore = game.Flag_Pause;
        const std::uint64_t otherBefore = LibcAllocCounter_OtherThreads();
        // The shipped pass; the wrapped kit calls mark the phases up to the frame body.
        if (!Kelmo_Pass())
            break;
        marks[4] = Now();
        Recorder_Frame(Kit_PadState());
        marks[5] = Now();
        const std::uint64_t other = LibcAllocCounter_OtherThreads() - otherBefore;

        if (scene == Scene_Game && !pausedBefore && game.Flag_Pause)
            ++locks;
        if (scene == Scene_Title) {
            if (frame >= WarmUpFrames)
                title.Add(marks, other);
        } else if (scene == Scene_Game) {
            if (gameFrames++ < WarmUpFrames) {
                gameWarmUp.Add(marks, other);
            } else {
                play.Add(marks, other);
                // Whose allocations these are, in steady play.
                LibcAllocCounter_KeepCallers(true);
                SdlAllocCounter_Keep(true);
            }
        } else {
            LibcAllocCounter_KeepCallers(false);
            SdlAllocCounter_Keep(false);
            result.Add(marks, other);
        }
    }
    SdlAllocCounter_Keep(false);
    LibcAllocCounter_NameCallers();
    const char* drivers = Drivers();
    Kelmo_End();
    char kept[256];
    Recorder_Finish(kept, sizeof kept);
    UserFiles_Close(replays);

    std::printf("kelmo in its window: %s; %s\n", drivers,
        recording ? (kept[0] != '\0' ? "recorded, replay kept" : "recorded, but no replay kept") : "not recorded");
    std::printf("%ld frames; in play %d blocks locked, score %d, game over %s\n", frame, locks, game.Score,
        Flag_GameOverShown ? "yes" : "no");
    std::printf("start-up (Kelmo_Start: Kit_Start, Game_StartUp): %llu operator new, %llu SDL_malloc, %llu libc\n",
        static_cast<unsigned long long>(afterStart.of[Counter_New] - beforeStart.of[Counter_New]),
        static_cast<unsigned long long>(afterStart.of[Counter_Sdl] - beforeStart.of[Counter_Sdl]),
        static_cast<unsigned long long>(afterStart.of[Counter_Libc] - beforeStart.of[Counter_Libc]));
    play.Print("Steady play (game scene after its first 120 frames)");
    gameWarmUp.Print("First 120 frames of the game scene");
    title.Print("Title (after the run's first 120 frames)");
    result.Print("Result scene");
    std::printf("\nSDL allocations in steady play:\n");
    SdlAllocCounter_PrintKept();
    std::printf("\nlibc allocations in steady play by the library that called malloc:\n");
    LibcAllocCounter_PrintCallers(static_cast<double>(play.frames));
    return 0;
}
