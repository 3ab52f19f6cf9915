// The sounds as rendered at start-up: each one short, clean (starting and ending in silence,
// so that it neither clicks nor leaves the speaker pushed aside, and under -1 dBTP), and heard
// as meant: the lock and the refused turn carry on a small speaker, and the rewards rise with
// the rows. Loudness is the loudest 400 ms block by BS.1770 (tests/support/sound_meter.h).
#include "platform/common/sound_synth.h"
#include "tests/support/sound_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

SoundBank bank;

struct Figures {
    double peak;
    double truePeak;
    double loudness;
    double smallSpeaker; // the loudness through the small speaker's stand-in
};

Figures Measure(int k)
{
    const std::vector<float> x = SoundMeter_Floats(bank.samples + bank.start[k], bank.length[k]);
    return Figures{SoundMeter_SamplePeak(x), SoundMeter_TruePeak(x), SoundMeter_LoudestBlock(x),
                   SoundMeter_LoudestBlock(SoundMeter_SmallSpeaker(x))};
}

TEST(SoundSynth, EverySoundIsShortCleanAndUnderMinusOneDbTruePeak)
{
    SoundSynth_Render(bank);
    int end = 0;
    std::printf("%-10s %8s %8s %8s %8s %8s\n", "sound", "ms", "peak", "true pk", "LUFS", "LUFS hp");
    for (int k = 0; k < Sound_Count; ++k) {
        SCOPED_TRACE(SoundSynth_Name(k));
        const std::int16_t* s = bank.samples + bank.start[k];
        const int n = bank.length[k];
        EXPECT_EQ(bank.start[k], end) << "the sounds lie one after another";
        end = bank.start[k] + n;
        // From a click of a few tens of milliseconds to the game over's fall of about a second.
        EXPECT_GE(n, SoundSynth_Rate * 20 / 1000);
        EXPECT_LE(n, SoundSynth_Rate * 1100 / 1000);
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += s[i];
        EXPECT_LT(std::fabs(sum / n), 32767 * 0.005) << "off centre";
        EXPECT_EQ(s[0], 0);
        EXPECT_EQ(s[n - 1], 0);
        // The last millisecond fades below -50 dB.
        for (int i = n - SoundSynth_Rate / 1000; i < n; ++i)
            ASSERT_LT(std::abs(static_cast<int>(s[i])), 100) << "sample " << i << " of " << n;
        const Figures f = Measure(k);
        EXPECT_LE(f.truePeak, -1.0);
        // Heard: no sound more than 30 LU under the loudest.
        EXPECT_GT(f.loudness, -45.0);
        std::printf("%-10s %8.1f %8.2f %8.2f %8.2f %8.2f\n", SoundSynth_Name(k), n * 1000.0 / SoundSynth_Rate, f.peak,
                    f.truePeak, f.loudness, f.smallSpeaker);
    }
    EXPECT_LE(end, SoundSynth_BankSamples);
}

// A laptop's or phone's speaker gives little below 300 Hz: the lock (the commonest sound
// after the move) and the refused turn must still be heard through one.
TEST(SoundSynth, TheLockAndTheRefusedTurnCarryOnASmallSpeaker)
{
    SoundSynth_Render(bank);
    for (const int k : {static_cast<int>(Sound_Lock), static_cast<int>(Sound_TurnRefused)}) {
        SCOPED_TRACE(SoundSynth_Name(k));
        const Figures f = Measure(k);
        EXPECT_GE(f.smallSpeaker, f.loudness - 6.0);
    }
}

// One to four rows each at least 1 LU louder than the one below; four rows, the best a
// player can do, the loudest sound of the game.
TEST(SoundSynth, TheRewardsRiseWithTheRows)
{
    SoundSynth_Render(bank);
    for (int k = Sound_Rows1; k < Sound_Rows4; ++k) {
        SCOPED_TRACE(SoundSynth_Name(k + 1));
        EXPECT_GE(Measure(k + 1).loudness, Measure(k).loudness + 1.0);
    }
    const double four = Measure(Sound_Rows4).loudness;
    for (int k = 0; k < Sound_Count; ++k)
        if (k != Sound_Rows4) {
            EXPECT_LT(Measure(k).loudness, four) << SoundSynth_Name(k);
        }
}

} // namespace
