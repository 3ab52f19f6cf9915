// Whole recorded games heard: each game's pad script played on the scripted kit, the sounds
// its frames ask for handed to the sound's director and mixed by the desktop's player a
// frame (800 samples) at a time, as the kit would play them at 1x, then measured
// (tests/support/sound_meter.h). The rewards rise with the rows in play as they do alone,
// no moment of any game goes over -1 dBTP, and each game integrates near a portable
// device's level.
#include "harness/game_fixture.h"
#include "main/scenes.h"
#include "model/blocks_game.h"
#include "platform/common/sound_mixer.h"
#include "platform/common/sound_synth.h"
#include "platform/kit.h"
#include "platform/scripted/scripted_kit.h"
#include "tests/support/play_fixture.h"
#include "tests/support/sound_meter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

SoundBank bank;
SoundDirector director;
SoundMixer mixer;

struct Heard {
    std::vector<float> samples;
    std::vector<std::pair<int, int>> cues; // (sample where it was asked, cue)
};

// A pad script (tests/traces/README.md): one pad state a line, '#' comments, the seed in
// its "# args: --seed N" line.
bool ReadScript(const std::string& path, std::uint32_t& seed, std::vector<int>& pads)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# args: --seed ", 0) == 0)
            seed = static_cast<std::uint32_t>(std::stoul(line.substr(15)));
        if (line.empty() || line[0] == '#')
            continue;
        pads.push_back(std::stoi(line, nullptr, 0));
    }
    return !pads.empty();
}

Heard Play(const std::string& script)
{
    std::uint32_t seed = 0;
    std::vector<int> pads;
    EXPECT_TRUE(ReadScript(script, seed, pads)) << script;
    SoundSynth_Render(bank);
    SoundMixer_StartBank(mixer, bank);
    SoundMixer_DirectGame(director, bank);

    ZeroProcessState();
    Kit_SeedRandom(seed);
    static BlocksGame game;
    game = BlocksGame{};
    Game_StartUp(game);
    Heard heard;
    std::int16_t out[SoundMixer_FrameSamples];
    for (int pad : pads) {
        SoundMixer_Tick(director);
        Play_Frame(game, pad);
        for (int i = 0; i < ScriptedKit_SoundCount(); ++i) {
            SoundOrders orders;
            SoundMixer_Ask(director, ScriptedKit_Sound(i), orders);
            SoundMixer_Send(mixer, orders);
            heard.cues.emplace_back(static_cast<int>(heard.samples.size()), ScriptedKit_Sound(i));
        }
        SoundMixer_Fill(mixer, out, SoundMixer_FrameSamples);
        for (std::int16_t s : out)
            heard.samples.push_back(static_cast<float>(s) / 32768.0f);
    }
    // The last sounds ring out.
    for (int frame = 0; frame < 70; ++frame) {
        SoundMixer_Fill(mixer, out, SoundMixer_FrameSamples);
        for (std::int16_t s : out)
            heard.samples.push_back(static_cast<float>(s) / 32768.0f);
    }
    return heard;
}

// The loudest 400 ms block of the 400 ms from `at`.
double LoudnessFrom(const std::vector<float>& x, int at)
{
    const int block = SoundMixer_Rate * 4 / 10;
    return SoundMeter_LoudestBlock(std::vector<float>(x.begin() + at, x.begin() + std::min<std::size_t>(x.size(), at + block)));
}

struct GameCase {
    const char* script;
};

TEST(SoundMix, RewardsRiseNothingClipsAndGamesSitNearAPortableLevel)
{
    const char* scripts[] = {"clears.pads", "three-rows.pads", "four-rows.pads", "topout.pads"};
    std::map<int, std::vector<double>> rewards; // rows -> loudness of each clear in play
    std::printf("%-16s %8s %10s %12s\n", "game", "seconds", "true peak", "integrated");
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        const Heard heard = Play(script);
        const double peak = SoundMeter_TruePeak(heard.samples);
        const double integrated = SoundMeter_Integrated(heard.samples);
        EXPECT_LE(peak, -1.0);
        std::printf("%-16s %8.1f %10.2f %12.2f\n", script, heard.samples.size() / double(SoundMixer_Rate), peak,
                    integrated);
        for (const auto& cue : heard.cues)
            if (cue.second >= Sound_Rows1 && cue.second <= Sound_Rows4)
                rewards[cue.second - Sound_Rows1 + 1].push_back(LoudnessFrom(heard.samples, cue.first));
        // Recorded games, moves and turns and locks most of the time, sit between a home
        // console's level (-24) and a portable device's (-18): short sounds whose peaks
        // stay under the master stage's knee integrate no higher.
        EXPECT_GT(integrated, -22.5);
        EXPECT_LT(integrated, -17.0);
    }
    ASSERT_EQ(rewards.size(), 4u) << "the games clear one, two, three and four rows at once";
    double below = -200;
    for (const auto& rows : rewards) {
        double quietest = 0;
        for (double l : rows.second)
            quietest = std::min(quietest, l);
        double loudest = -200;
        for (double l : rows.second)
            loudest = std::max(loudest, l);
        std::printf("%d rows in play: %.2f to %.2f LUFS\n", rows.first, quietest, loudest);
        EXPECT_GT(quietest, below + 0.5) << rows.first << " rows are not louder than " << rows.first - 1;
        below = loudest;
    }
}

} // namespace
