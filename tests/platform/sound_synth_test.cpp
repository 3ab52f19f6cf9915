// The sounds as rendered at start-up: each one short, audible, unclipped, and starting and
// ending in silence, so that it neither clicks nor leaves the speaker pushed aside.
#include "platform/common/sound_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

SoundBank bank;

TEST(SoundSynth, EverySoundIsShortCleanAndAudible)
{
    SoundSynth_Render(bank);
    int end = 0;
    for (int k = 0; k < Sound_Count; ++k) {
        SCOPED_TRACE(SoundSynth_Name(k));
        const std::int16_t* s = bank.samples + bank.start[k];
        const int n = bank.length[k];
        EXPECT_EQ(bank.start[k], end) << "the sounds lie one after another";
        end = bank.start[k] + n;
        // From a click of a few tens of milliseconds to the game over's fall of about a second.
        EXPECT_GE(n, SoundSynth_Rate * 20 / 1000);
        EXPECT_LE(n, SoundSynth_Rate * 1100 / 1000);
        int peak = 0;
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
            sum += s[i];
        }
        // Between -12 and -3 dB of full scale: heard, with room for a few at once.
        EXPECT_GT(peak, 32767 / 4);
        EXPECT_LT(peak, 32767 * 71 / 100);
        EXPECT_LT(std::fabs(sum / n), 32767 * 0.005) << "off centre";
        EXPECT_EQ(s[0], 0);
        // The last millisecond fades below -50 dB.
        for (int i = n - SoundSynth_Rate / 1000; i < n; ++i)
            ASSERT_LT(std::abs(static_cast<int>(s[i])), 100) << "sample " << i << " of " << n;
    }
    EXPECT_LE(end, SoundSynth_BankSamples);
}

} // namespace
