// Whole play through the scripted kit: how many game frames a second, and how many heap
// allocations a frame once the game runs.
#include "bench/alloc_counter.h"
#include "main/scenes.h"
#include "main/scene_state.h"
#include "model/blocks_game.h"
#include "platform/kit.h"
#include "harness/game_fixture.h"
#include "platform/scripted/scripted_kit.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// A pad script that plays: held side keys, turns and soft drops in runs of a few frames,
// from a small generator of its own so the game's random source deals as in play.
struct PadScript {
    std::uint32_t state = 12345;
    int pad = 0;
    int left = 0;
    int Next()
    {
        if (left-- <= 0) {
            state = state * 1664525u + 1013904223u;
            const int choice = static_cast<int>(state >> 28);
            const int pads[] = {0, Pad_Left, Pad_Right, Pad_Down, Pad_Z, Pad_X, 0, Pad_Left | Pad_Down,
                Pad_Right | Pad_Down, 0, 0, Pad_Z, 0, Pad_Down, Pad_Left, Pad_Right};
            pad = pads[choice];
            left = static_cast<int>(state >> 24 & 15);
        }
        return pad;
    }
};

void StartGame(BlocksGame& game)
{
    ZeroProcessState();
    game = BlocksGame{};
    Game_StartUp(game);
    ScriptedKit_SetPad(Pad_Z);
    Game_FrameBody(game); // title: Z alone starts the game
}

void BM_GameFrames(benchmark::State& state)
{
    static BlocksGame game;
    Kit_SeedRandom(1);
    StartGame(game);
    PadScript script;
    std::uint64_t frames = 0;
    std::uint64_t games = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        ScriptedKit_SetPad(script.Next());
        ScriptedKit_BeginFrame();
        const std::uint64_t before = AllocCounter_Total();
        Game_FrameBody(game);
        allocations += AllocCounter_Total() - before;
        ++frames;
        if (Scene != Scene_Game) {
            state.PauseTiming();
            StartGame(game);
            ++games;
            state.ResumeTiming();
        }
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames ? frames : 1);
    state.counters["games"] = static_cast<double>(games);
}
BENCHMARK(BM_GameFrames)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
