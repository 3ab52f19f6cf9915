// The sound's two halves on their own. The desktop's player, its callback driven by the
// test: when an order is carried out, how voices overlap and give way, the fades, the master
// stage. The director with the game's own sounds and rules, frame by frame through that
// player: what repeats do, the tick rate of a held move, mute in the middle of a cue, the
// result over the game-over tone, and the loudest any one frame can get.
#include "platform/common/sound_mixer.h"
#include "platform/common/sound_synth.h"
#include "tests/support/sound_meter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Clip k holds samples that tell it apart from the others and from silence:
// (k + 1) * 100 + i % 50 at sample i.
constexpr int ClipCount = 10;
constexpr int ClipLength = 3000;
std::int16_t clipSamples[ClipCount][ClipLength];

SoundOrders One(SoundOrderKind kind, int voice, int clip, float gain, int fade)
{
    SoundOrders orders{};
    orders.order[0] = SoundOrder{kind, voice, clip, gain, fade};
    orders.count = 1;
    return orders;
}

SoundOrders Start(int voice, int clip, float gain = 1, int fade = SoundMixer_ReplaceFade)
{
    return One(SoundOrderKind::Start, voice, clip, gain, fade);
}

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
        return std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; });
    }

    static SoundMixer mixer;
};

SoundMixer SoundMixerTest::mixer;

// Whatever buffer the device asks for, a start sent between two buffers is carried out from
// the first sample of the next one: well within a frame's worth of samples (800) of it.
TEST_F(SoundMixerTest, AStartIsCarriedOutAtTheNextBufferWhateverItsSize)
{
    for (const int buffer : {64, 256, 512, 1024, 4096}) {
        SCOPED_TRACE(buffer);
        SetUp();
        EXPECT_TRUE(Silent(Fill(buffer)));
        const std::uint64_t asked = mixer.samplesOut.load();
        ASSERT_TRUE(SoundMixer_Send(mixer, Start(0, 3)));
        EXPECT_EQ(Fill(buffer), Clip(3, 0, buffer));
        EXPECT_EQ(mixer.lastStart.load(), asked);
    }
}

TEST_F(SoundMixerTest, AClipPlaysOnAcrossBuffersOfAnySizeAndThenFallsSilent)
{
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(2, 0)));
    std::vector<std::int16_t> heard;
    for (const int buffer : {1, 37, 256, 1000, 255, 2000}) {
        const std::vector<std::int16_t> piece = Fill(buffer);
        heard.insert(heard.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(heard, Clip(0, 0, static_cast<int>(heard.size())));
    EXPECT_TRUE(Silent(Fill(512)));
}

TEST_F(SoundMixerTest, VoicesOverlap)
{
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(0, 1)));
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(1, 2)));
    EXPECT_EQ(Fill(100), Sum(Clip(1, 0, 100), Clip(2, 0, 100)));
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(2, 1)));
    EXPECT_EQ(Fill(100), Sum(Sum(Clip(1, 100, 100), Clip(2, 100, 100)), Clip(1, 0, 100)));
}

// A start on a voice that still sounds: the new clip plays whole from its first sample, and
// the old one goes on under it, its gain falling evenly to nothing over the order's fade.
TEST_F(SoundMixerTest, AVoiceGivenToANewStartFadesItsOldClipOut)
{
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(4, 5)));
    Fill(500);
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(4, 6, 1, 100)));
    const std::vector<std::int16_t> heard = Fill(300);
    const std::vector<std::int16_t> fresh = Clip(6, 0, 300);
    const std::vector<std::int16_t> old = Clip(5, 500, 300);
    for (int i = 0; i < 300; ++i) {
        const double gain = i < 100 ? 1 - i / 100.0 : 0;
        ASSERT_NEAR(heard[i] - fresh[i], old[i] * gain, 1.5) << "sample " << i;
    }
}

TEST_F(SoundMixerTest, AFadeOrderMovesAVoiceEvenlyAndAVoiceFadedToNothingIsOver)
{
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(0, 7)));
    Fill(10);
    ASSERT_TRUE(SoundMixer_Send(mixer, One(SoundOrderKind::Fade, 0, -1, 0, 200)));
    const std::vector<std::int16_t> heard = Fill(400);
    const std::vector<std::int16_t> clip = Clip(7, 10, 400);
    for (int i = 0; i < 400; ++i)
        ASSERT_NEAR(heard[i], clip[i] * std::max(0.0, 1 - i / 200.0), 1.5) << "sample " << i;
    ASSERT_TRUE(SoundMixer_Send(mixer, One(SoundOrderKind::Fade, 0, -1, 1, 0)));
    EXPECT_TRUE(Silent(Fill(100))) << "a voice faded out came back";
}

// The master at 0, once its fade has run, ends every voice: when it comes back nothing that
// was playing rings on. Orders of a voice that is over change nothing.
TEST_F(SoundMixerTest, TheMasterAtNothingEndsEveryVoice)
{
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(0, 0)));
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(1, 1)));
    Fill(100);
    ASSERT_TRUE(SoundMixer_Send(mixer, One(SoundOrderKind::Master, -1, -1, 0, 50)));
    const std::vector<std::int16_t> fading = Fill(100);
    EXPECT_NE(fading[10], 0);
    EXPECT_TRUE(Silent(std::vector<std::int16_t>(fading.begin() + 50, fading.end())));
    ASSERT_TRUE(SoundMixer_Send(mixer, One(SoundOrderKind::Master, -1, -1, 1, 0)));
    ASSERT_TRUE(SoundMixer_Send(mixer, One(SoundOrderKind::Fade, 1, -1, 1, 0)));
    EXPECT_TRUE(Silent(Fill(256)));
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(0, 2)));
    EXPECT_EQ(Fill(256), Clip(2, 0, 256));
}

// The master stage: below the knee a sum passes unchanged; any sum, however loud, comes out
// under the ceiling, with no sign flipped and no step.
TEST_F(SoundMixerTest, TheMasterStagePassesQuietSumsAndBendsLoudOnesUnderTheCeiling)
{
    for (float x = 0; x <= SoundMixer_Knee; x += 0.01f)
        ASSERT_EQ(SoundMixer_Shape(x), x);
    float last = 0;
    for (float x = 0; x < 8; x += 0.001f) {
        const float y = SoundMixer_Shape(x);
        ASSERT_GE(y, last) << x;
        ASSERT_LE(y, SoundMixer_Ceiling) << x;
        ASSERT_LE(y - last, 0.0011f) << "a step at " << x;
        ASSERT_EQ(SoundMixer_Shape(-x), -y);
        last = y;
    }
    static std::int16_t loud[4] = {30000, -30000, 30000, -30000};
    const SoundClip clips[] = {{loud, 4}};
    SoundMixer_Start(mixer, clips, 1);
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(0, 0)));
    ASSERT_TRUE(SoundMixer_Send(mixer, Start(1, 0)));
    const std::vector<std::int16_t> heard = Fill(4);
    const int top = static_cast<int>(SoundMixer_Ceiling * 32768);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(std::abs(static_cast<int>(heard[i])), top);
        EXPECT_GT(std::abs(static_cast<int>(heard[i])), 30000 * 0.8);
        EXPECT_EQ(heard[i] > 0, loud[i] > 0);
    }
}

// The page reads the same shape from a table by linear steps: close to the function.
TEST(SoundMixerShape, TheTableForThePageFollowsTheShape)
{
    std::vector<float> table(8193);
    SoundMixer_ShapeTable(table.data(), static_cast<int>(table.size()));
    for (int i = 0; i < 4000; ++i) {
        const float u = -1 + 2.0f * static_cast<float>(i) / 3999;
        const float at = (u + 1) / 2 * static_cast<float>(table.size() - 1);
        const int k = std::min(static_cast<int>(at), static_cast<int>(table.size()) - 2);
        const float read = table[k] + (table[k + 1] - table[k]) * (at - static_cast<float>(k));
        ASSERT_NEAR(read, SoundMixer_Shape(u * SoundMixer_ShapeSpan), 1.0f / 32768) << u;
    }
}

// The game thread never waits: with the callback stalled, orders past the ring's room are
// dropped, and the ring takes orders again once the callback has run.
TEST_F(SoundMixerTest, AFullRingDropsOrdersInsteadOfWaiting)
{
    for (unsigned i = 0; i < SoundMixer_QueueSize; ++i)
        ASSERT_TRUE(SoundMixer_Send(mixer, Start(0, 0)));
    EXPECT_FALSE(SoundMixer_Send(mixer, Start(0, 0)));
    Fill(16);
    EXPECT_TRUE(SoundMixer_Send(mixer, Start(0, 0)));
}

// The game thread and the audio thread at once: every start the ring took is carried out
// exactly once.
TEST_F(SoundMixerTest, EveryOrderTakenIsCarriedOutOnceAcrossThreads)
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
        if (SoundMixer_Send(mixer, Start(i % SoundMixer_Voices, i % ClipCount)))
            ++accepted;
        if (i % 64 == 0)
            std::this_thread::yield();
    }
    done = true;
    callback.join();
    EXPECT_GT(accepted.load(), 0);
    EXPECT_EQ(mixer.starts.load(), static_cast<std::uint64_t>(accepted.load()));
}

// The director with the game's sounds and rules, heard through the desktop's player a frame
// (800 samples) at a time, as the kit runs them.
SoundBank bank;

struct Game {
    SoundDirector director;
    SoundMixer mixer;
    std::vector<float> heard;
    std::vector<int> startsOf; // a frame's starts, by frame

    Game()
    {
        static bool rendered = false;
        if (!rendered)
            SoundSynth_Render(bank);
        rendered = true;
        SoundMixer_StartBank(mixer, bank);
        SoundMixer_DirectGame(director, bank);
    }

    void Ask(int event)
    {
        SoundOrders orders;
        SoundMixer_Ask(director, event, orders);
        ASSERT_TRUE(SoundMixer_Send(mixer, orders));
    }

    void Frame()
    {
        std::int16_t out[SoundMixer_FrameSamples];
        SoundMixer_Fill(mixer, out, SoundMixer_FrameSamples);
        for (std::int16_t s : out)
            heard.push_back(static_cast<float>(s) / 32768.0f);
        SoundMixer_Tick(director);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
};

struct RepeatCase {
    const char* name;
    int cue;
    int every;  // frames between the asks
    int frames; // for so long
    int startsAtMost;
    int startsAtLeast;
    double louderThanOneAtMost; // dB over one cue alone, peak to peak
};

std::ostream& operator<<(std::ostream& out, const RepeatCase& c)
{
    return out << c.name;
}

class Repeats : public ::testing::TestWithParam<RepeatCase> {};

// A cue asked again and again: how many starts it makes, and that the repeats do not stack
// up louder than one of them.
TEST_P(Repeats, StartNoMoreThanTheRuleAndDoNotStack)
{
    const RepeatCase& c = GetParam();
    Game game;
    std::uint64_t before = 0;
    int starts = 0;
    std::int64_t lastStart = -1000000;
    std::int64_t closest = 1000000;
    for (int frame = 0; frame < c.frames + 60; ++frame) {
        if (frame < c.frames && frame % c.every == 0)
            game.Ask(c.cue);
        game.Frame();
        if (game.mixer.starts.load() != before) {
            before = game.mixer.starts.load();
            ++starts;
            closest = std::min<std::int64_t>(closest, frame - lastStart);
            lastStart = frame;
        }
    }
    EXPECT_LE(starts, c.startsAtMost);
    EXPECT_GE(starts, c.startsAtLeast);
    Game alone;
    alone.Ask(c.cue);
    alone.Frames(60);
    EXPECT_LE(SoundMeter_SamplePeak(game.heard), SoundMeter_SamplePeak(alone.heard) + c.louderThanOneAtMost);
    if (c.cue == Sound_Move) {
        EXPECT_GE(closest * 1000 / 60, 50) << "ticks closer than 50 ms";
    }
}

const RepeatCase RepeatCases[] = {
    // Pressed again within its length: the new turn cuts the last one short, faded.
    {"TurnTwiceWithinItsLength", Sound_Turn, 2, 3, 2, 2, 0.5},
    {"LockTwiceWithinItsLength", Sound_Lock, 4, 5, 2, 2, 0.5},
    // A held move after its delay: every frame for a second, ticks at most every 50 ms.
    {"HeldMoveForASecond", Sound_Move, 1, 60, 20, 15, 0.5},
    // Turns against the wall every other frame (as the recorded bot presses): one blip in
    // 100 ms at most, never a drone.
    {"RefusedTurnEveryOtherFrame", Sound_TurnRefused, 2, 60, 10, 8, 0.5},
    // Rows ring out over each other: each clear is news (two clears are never this close in
    // play, which makes it the harder case).
    {"RowsTwiceWithinTheirLength", Sound_Rows2, 6, 7, 2, 2, 6.1},
};

INSTANTIATE_TEST_SUITE_P(Cases, Repeats, ::testing::ValuesIn(RepeatCases),
                         [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// The largest step from one sample to the next in [from, to).
float LargestStep(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float largest = 0;
    for (std::size_t i = from + 1; i < to && i < x.size(); ++i)
        largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
    return largest;
}

// Mute, and the game standing still, in the middle of the loudest cue: the sound fades out
// over 10 to 30 ms, evenly (under a line falling from the cue as it was to nothing), with no
// step larger than the cue's own and the fade's; unmuted, it fades in.
TEST(SoundDirectorFades, MuteAndStillInTheMiddleOfACueFadeOutWithoutAStep)
{
    for (const int off : {static_cast<int>(SoundEvent_Mute), static_cast<int>(SoundEvent_Still)}) {
        SCOPED_TRACE(off);
        Game plain;
        Game faded;
        plain.Ask(Sound_Rows4);
        faded.Ask(Sound_Rows4);
        plain.Frames(60);
        faded.Frames(20);
        faded.Ask(off);
        faded.Frames(40);
        const std::size_t at = 20 * SoundMixer_FrameSamples;
        const std::size_t end = at + SoundMixer_MuteFade;
        float loudest = 0;
        for (float s : plain.heard)
            loudest = std::max(loudest, std::fabs(s));
        for (std::size_t i = at; i < end; ++i) {
            const float line = 1 - static_cast<float>(i - at) / SoundMixer_MuteFade;
            ASSERT_LE(std::fabs(faded.heard[i]), std::fabs(plain.heard[i]) * line + 2.0f / 32768) << "sample " << i;
        }
        EXPECT_LE(LargestStep(faded.heard, at - 1, end + 1),
                  LargestStep(plain.heard, at - 1, end + 1) + loudest / SoundMixer_MuteFade + 2.0f / 32768);
        const std::size_t tenMs = SoundMixer_Rate / 100;
        EXPECT_GT(LargestStep(faded.heard, at + tenMs - 50, at + tenMs), 0) << "silent within 10 ms: a cut";
        EXPECT_EQ(LargestStep(faded.heard, at + 3 * tenMs, faded.heard.size()), 0) << "still sounding after 30 ms";
    }
    // Unmuted, the next cue comes in under the fade: no louder at its start than the ramp lets.
    Game game;
    game.Ask(SoundEvent_Mute);
    game.Frames(5);
    game.Ask(SoundEvent_Unmute);
    game.Ask(Sound_Lock);
    game.Frames(10);
    const std::size_t at = 5 * SoundMixer_FrameSamples;
    const std::int16_t* lock = bank.samples + bank.start[Sound_Lock];
    for (int i = 0; i < SoundMixer_MuteFade; ++i)
        ASSERT_LE(std::fabs(game.heard[at + i]), std::fabs(lock[i] / 32768.0f) * (i + 1) / SoundMixer_MuteFade + 2e-4f)
            << "sample " << i;
}

// The volume moves the master in even steps of 2 dB, over the mute's fade; at 0 the game is
// silent but not muted, and its voices are over.
TEST(SoundDirectorVolume, TheVolumeScalesTheWholeMixInEvenSteps)
{
    const struct {
        int volume;
        double db; // under full volume
    } cases[] = {{10, 0}, {9, -2}, {5, -10}, {1, -18}};
    Game full;
    full.Ask(Sound_Rows4);
    full.Frames(30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        Game game;
        game.Ask(SoundEvent_Volume - c.volume);
        game.Frames(2);
        game.Ask(Sound_Rows4);
        game.Frames(28);
        const std::vector<float> heard(game.heard.begin() + 2 * SoundMixer_FrameSamples, game.heard.end());
        const std::vector<float> alone(full.heard.begin(), full.heard.end() - 2 * SoundMixer_FrameSamples);
        EXPECT_NEAR(SoundMeter_SamplePeak(heard) - SoundMeter_SamplePeak(alone), c.db, 0.05);
    }
    Game game;
    game.Ask(Sound_Rows4);
    game.Frames(2);
    game.Ask(SoundEvent_Volume - 0);
    EXPECT_FALSE(game.director.muted);
    game.Frames(3);
    game.Ask(SoundEvent_Volume - 10);
    game.Frames(10);
    EXPECT_EQ(SoundMeter_SamplePeak(std::vector<float>(game.heard.end() - 8 * SoundMixer_FrameSamples, game.heard.end())),
              -200)
        << "what played when the volume went to 0 came back with it";
}

// The result's cadence asked for while the game-over tone still falls (Z pressed 123 ms into
// it, as in a recorded game): the tone is ducked out before the cadence has sounded long,
// and the cadence plays whole.
TEST(SoundDirectorOrder, TheResultDucksTheGameOverTone)
{
    Game game;
    game.Ask(Sound_GameOver);
    game.Frames(7);
    game.Ask(Sound_Result);
    game.Frames(70);
    Game result;
    result.Ask(Sound_Result);
    result.Frames(70);
    const std::size_t at = 7 * SoundMixer_FrameSamples;
    const std::size_t ducked = at + SoundMixer_DuckFade;
    for (std::size_t i = ducked; i < game.heard.size(); ++i)
        ASSERT_NEAR(game.heard[i], result.heard[i - at], 1.5f / 32768) << "the game-over tone still sounds at " << i;
}

// Everything one frame can start - a move or none, a turn, a refused turn or neither, a lock
// with none to four rows or no lock, the game over or not - on top of the same set started
// one, two or four frames before and still sounding: at most -1 dBTP, within the voices.
TEST(SoundDirectorWorstCase, NoFrameGoesOverMinusOneDbTruePeak)
{
    std::vector<std::vector<int>> sets;
    for (int move = 0; move < 2; ++move)
        for (const int turn : {-1, static_cast<int>(Sound_Turn), static_cast<int>(Sound_TurnRefused)})
            for (int landing = -1; landing <= 4; ++landing) // -1 no lock, 0 a lock alone, k: k rows
                for (int over = 0; over < 2; ++over) {
                    std::vector<int> set;
                    if (move)
                        set.push_back(Sound_Move);
                    if (turn >= 0)
                        set.push_back(turn);
                    if (landing >= 0)
                        set.push_back(Sound_Lock);
                    if (landing > 0)
                        set.push_back(Sound_Rows1 + landing - 1);
                    if (over)
                        set.push_back(Sound_GameOver);
                    if (!set.empty())
                        sets.push_back(set);
                }
    double worst = -200;
    std::string worstSet;
    for (const std::vector<int>& set : sets)
        for (const int before : {1, 2, 4}) {
            Game game;
            for (int cue : set)
                game.Ask(cue);
            game.Frames(before);
            for (int cue : set)
                game.Ask(cue);
            game.Frames(70);
            const double peak = SoundMeter_TruePeak(game.heard);
            if (peak > worst) {
                worst = peak;
                worstSet.clear();
                for (int cue : set)
                    worstSet += std::string(SoundSynth_Name(cue)) + " ";
                worstSet += "twice, " + std::to_string(before) + " frames apart";
            }
        }
    EXPECT_LE(worst, -1.0) << worstSet;
    std::printf("the loudest frame: %s, %.2f dBTP\n", worstSet.c_str(), worst);
}

} // namespace
