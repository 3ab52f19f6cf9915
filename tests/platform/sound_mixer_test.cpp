// The mixer on its own, its callback driven by the test: when a sound starts, how sounds
// overlap, which voice gives way, and silence when muted or standing still.
#include "platform/common/sound_mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Clip k holds samples that tell it apart from the others and from silence:
// (k + 1) * 100 + i % 50 at sample i.
constexpr int ClipCount = 10;
constexpr int ClipLength = 3000;
std::int16_t clipSamples[ClipCount][ClipLength];

class SoundMixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SoundClip clips[ClipCount];
        for (int k = 0; k < ClipCount; ++k) {
            for (int i = 0; i < ClipLength; ++i)
                clipSamples[k][i] = static_cast<std::int16_t>((k + 1) * 100 + i % 50);
            clips[k] = SoundClip{clipSamples[k], ClipLength};
        }
        SoundMixer_Start(mixer, clips, ClipCount);
    }

    std::vector<std::int16_t> Fill(int count)
    {
        std::vector<std::int16_t> out(count, 12345);
        SoundMixer_Fill(mixer, out.data(), count);
        return out;
    }

    // Clip k from sample `from`, `count` samples, zero past its end.
    static std::vector<std::int16_t> Clip(int k, int from, int count)
    {
        std::vector<std::int16_t> out(count, 0);
        for (int i = 0; i < count && from + i < ClipLength; ++i)
            out[i] = clipSamples[k][from + i];
        return out;
    }

    static std::vector<std::int16_t> Sum(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b)
    {
        std::vector<std::int16_t> out(a.size());
        for (size_t i = 0; i < a.size(); ++i)
            out[i] = static_cast<std::int16_t>(a[i] + b[i]);
        return out;
    }

    static bool Silent(const std::vector<std::int16_t>& samples)
    {
        for (std::int16_t s : samples)
            if (s != 0)
                return false;
        return true;
    }

    static SoundMixer mixer;
};

SoundMixer SoundMixerTest::mixer;

// Whatever buffer the device asks for, a sound asked for between two buffers starts at the
// first sample of the next one: well within a frame's worth of samples (800) of it.
TEST_F(SoundMixerTest, ASoundStartsAtTheNextBufferWhateverItsSize)
{
    for (const int buffer : {64, 256, 512, 1024, 4096}) {
        SCOPED_TRACE(buffer);
        SetUp();
        EXPECT_TRUE(Silent(Fill(buffer)));
        const std::uint64_t asked = mixer.samplesOut.load();
        ASSERT_TRUE(SoundMixer_Play(mixer, 3));
        EXPECT_EQ(Fill(buffer), Clip(3, 0, buffer));
        EXPECT_EQ(mixer.lastStart.load(), asked);
    }
}

TEST_F(SoundMixerTest, AClipPlaysOnAcrossBuffersOfAnySizeAndThenFallsSilent)
{
    ASSERT_TRUE(SoundMixer_Play(mixer, 0));
    std::vector<std::int16_t> heard;
    for (const int buffer : {1, 37, 256, 1000, 255, 2000}) {
        const std::vector<std::int16_t> piece = Fill(buffer);
        heard.insert(heard.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(heard, Clip(0, 0, static_cast<int>(heard.size())));
    EXPECT_TRUE(Silent(Fill(512)));
}

TEST_F(SoundMixerTest, SoundsOverlap)
{
    ASSERT_TRUE(SoundMixer_Play(mixer, 1));
    ASSERT_TRUE(SoundMixer_Play(mixer, 2));
    EXPECT_EQ(Fill(100), Sum(Clip(1, 0, 100), Clip(2, 0, 100)));
    ASSERT_TRUE(SoundMixer_Play(mixer, 1));
    EXPECT_EQ(Fill(100), Sum(Sum(Clip(1, 100, 100), Clip(2, 100, 100)), Clip(1, 0, 100)));
}

TEST_F(SoundMixerTest, ALoudSumIsClippedNotWrappedAround)
{
    static std::int16_t loud[4] = {30000, -30000, 30000, -30000};
    const SoundClip clips[] = {{loud, 4}};
    SoundMixer_Start(mixer, clips, 1);
    ASSERT_TRUE(SoundMixer_Play(mixer, 0));
    ASSERT_TRUE(SoundMixer_Play(mixer, 0));
    EXPECT_EQ(Fill(4), (std::vector<std::int16_t>{32767, -32768, 32767, -32768}));
}

// With every voice busy, a new sound takes the voice of the one that started first.
TEST_F(SoundMixerTest, ANewSoundStealsTheOldestVoice)
{
    for (int k = 0; k < SoundMixer_Voices; ++k) {
        ASSERT_TRUE(SoundMixer_Play(mixer, k));
        Fill(10);
    }
    ASSERT_TRUE(SoundMixer_Play(mixer, SoundMixer_Voices));
    std::vector<std::int16_t> expected = Clip(SoundMixer_Voices, 0, 10);
    for (int k = 1; k < SoundMixer_Voices; ++k)
        expected = Sum(expected, Clip(k, 10 * (SoundMixer_Voices - k), 10));
    EXPECT_EQ(Fill(10), expected);
}

// Muting silences the next buffer and drops what was playing: unmuted, nothing rings on.
// Sounds asked for while muted are dropped.
TEST_F(SoundMixerTest, MuteSilencesAtOnceAndNothingRingsOn)
{
    ASSERT_TRUE(SoundMixer_Play(mixer, 0));
    Fill(256);
    SoundMixer_SetMuted(mixer, true);
    EXPECT_TRUE(SoundMixer_Muted(mixer));
    EXPECT_TRUE(Silent(Fill(256)));
    EXPECT_FALSE(SoundMixer_Play(mixer, 1));
    EXPECT_TRUE(Silent(Fill(256)));
    SoundMixer_SetMuted(mixer, false);
    EXPECT_TRUE(Silent(Fill(256)));
    ASSERT_TRUE(SoundMixer_Play(mixer, 2));
    EXPECT_EQ(Fill(256), Clip(2, 0, 256));
}

// A sound asked for just before muting, and not yet taken by the callback, never plays.
TEST_F(SoundMixerTest, ARequestInFlightWhenMutedIsDropped)
{
    ASSERT_TRUE(SoundMixer_Play(mixer, 0));
    SoundMixer_SetMuted(mixer, true);
    EXPECT_TRUE(Silent(Fill(256)));
    SoundMixer_SetMuted(mixer, false);
    EXPECT_TRUE(Silent(Fill(256)));
}

TEST_F(SoundMixerTest, StandingStillSilencesAtOnceAndGoingOnResumesNothing)
{
    ASSERT_TRUE(SoundMixer_Play(mixer, 0));
    Fill(256);
    SoundMixer_SetStill(mixer, true);
    EXPECT_TRUE(Silent(Fill(256)));
    EXPECT_FALSE(SoundMixer_Play(mixer, 1));
    SoundMixer_SetStill(mixer, false);
    EXPECT_TRUE(Silent(Fill(256)));
    EXPECT_FALSE(SoundMixer_Muted(mixer)) << "standing still is not muting";
    ASSERT_TRUE(SoundMixer_Play(mixer, 2));
    EXPECT_EQ(Fill(256), Clip(2, 0, 256));
}

// The game thread never waits: with the callback stalled, requests past the ring's room are
// dropped, and the ring takes requests again once the callback has run.
TEST_F(SoundMixerTest, AFullRingDropsRequestsInsteadOfWaiting)
{
    for (unsigned i = 0; i < SoundMixer_QueueSize; ++i)
        ASSERT_TRUE(SoundMixer_Play(mixer, 0));
    EXPECT_FALSE(SoundMixer_Play(mixer, 0));
    Fill(16);
    EXPECT_TRUE(SoundMixer_Play(mixer, 0));
    EXPECT_FALSE(SoundMixer_Play(mixer, -1));
    EXPECT_FALSE(SoundMixer_Play(mixer, ClipCount));
}

// The game thread and the audio thread at once: every request the ring took starts exactly
// once.
TEST_F(SoundMixerTest, EveryRequestTakenStartsOnceAcrossThreads)
{
    constexpr int Requests = 5000;
    std::atomic<bool> done{false};
    std::atomic<int> accepted{0};
    std::thread callback([&] {
        std::int16_t out[64];
        while (!done.load() || mixer.taken.load() != mixer.queued.load())
            SoundMixer_Fill(mixer, out, 64);
    });
    for (int i = 0; i < Requests; ++i) {
        if (SoundMixer_Play(mixer, i % ClipCount))
            ++accepted;
        if (i % 64 == 0)
            std::this_thread::yield();
    }
    done = true;
    callback.join();
    EXPECT_GT(accepted.load(), 0);
    EXPECT_EQ(mixer.starts.load(), static_cast<std::uint64_t>(accepted.load()));
}

} // namespace
