// The desktop kit's sound as it leaves the program: SDL's disk audio driver writes what a
// sound card would play to a file, sample for sample. And without a working device the
// kit starts all the same, says so in one line, and plays silent.
#include "kit_fixture.h"

#include "platform/kit.h"
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The kit with SDL's disk audio driver writing to a file of its own.
class DiskAudio : public ::testing::Test {
protected:
    void SetUp() override { UseDiskAudio(folder); }
    void TearDown() override
    {
        Kit_End();
        StopDiskAudio();
    }

    void Start()
    {
        ASSERT_EQ(Kit_Start(), 0) << SDL_GetError();
        ASSERT_TRUE(SdlAudio_Playing());
        const SDL_AudioSpec& granted = SdlAudio_Granted();
        ASSERT_EQ(granted.freq, 48000);
        ASSERT_EQ(granted.format, AUDIO_S16SYS);
        ASSERT_EQ(granted.channels, 1);
    }

    // Frames of the kit, until the callback has given `samples` more samples (at most ten
    // seconds of frames, so a stalled device fails the test instead of hanging it).
    static void FramesFor(std::uint64_t samples)
    {
        const std::uint64_t until = SdlAudio_Mixer().samplesOut.load() + samples;
        for (int frame = 0; frame < 600 && SdlAudio_Mixer().samplesOut.load() < until; ++frame) {
            ASSERT_EQ(Kit_Pump(), 0);
            ASSERT_EQ(Kit_Present(), 0);
            ASSERT_EQ(Kit_Clear(), 0);
        }
        ASSERT_GE(SdlAudio_Mixer().samplesOut.load(), until) << "the device stopped taking samples";
    }

    // Closes the device and reads what it wrote. SDL writes silence of its own while the
    // device is paused at its start: `at` turns a sample counted by the mixer into its place
    // in the file.
    std::vector<std::int16_t> Written(std::uint64_t& at)
    {
        Kit_End();
        const std::vector<unsigned char> bytes = ReadFile(folder.File("out.raw"));
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        const std::uint64_t given = SdlAudio_Mixer().samplesOut.load();
        EXPECT_GE(samples.size(), given);
        at = samples.size() - given;
        return samples;
    }

    static std::vector<std::int16_t> Sound(int sound, std::size_t count)
    {
        const SoundBank& bank = SdlAudio_Bank();
        const std::int16_t* from = bank.samples + bank.start[sound];
        return std::vector<std::int16_t>(from, from + std::min<std::size_t>(count, bank.length[sound]));
    }

    static bool Silent(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to && i < samples.size(); ++i)
            if (samples[i] != 0)
                return false;
        return true;
    }

    TempFolder folder;
};

// The sound's samples reach the device from the first buffer it takes after the call, and
// the file is silent before them.
TEST_F(DiskAudio, APlayedSoundReachesTheDeviceWithinABuffer)
{
    Start();
    FramesFor(4800);
    const std::uint64_t asked = SdlAudio_Mixer().samplesOut.load();
    Kit_PlaySound(Sound_Rows4);
    FramesFor(9600);
    const std::uint64_t started = SdlAudio_Mixer().lastStart.load();
    EXPECT_EQ(SdlAudio_Mixer().starts.load(), 1u);
    EXPECT_GE(started, asked);
    EXPECT_LE(started, asked + SdlAudio_Granted().samples) << "more than a buffer late";

    std::uint64_t offset = 0;
    const std::vector<std::int16_t> file = Written(offset);
    const std::size_t first = static_cast<std::size_t>(offset + started);
    const std::vector<std::int16_t> expected = Sound(Sound_Rows4, 9600);
    ASSERT_GE(file.size(), first + expected.size());
    EXPECT_TRUE(Silent(file, 0, first));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + static_cast<std::ptrdiff_t>(first)))
        << "the four-row sound is not in the file from sample " << first;
}

// KELMO_SOUND=off starts muted: a sound asked for writes silence. M unmutes, and the next
// sound plays.
TEST_F(DiskAudio, MutedTheFileIsSilentUntilMUnmutes)
{
    SetEnvironment("KELMO_SOUND", "off");
    Start();
    EXPECT_TRUE(SdlAudio_Muted());
    FramesFor(2400);
    Kit_PlaySound(Sound_Rows4);
    FramesFor(9600);
    EXPECT_EQ(SdlAudio_Mixer().starts.load(), 0u);
    PushKey(SDL_SCANCODE_M, true);
    PushKey(SDL_SCANCODE_M, false);
    // Past the fade in, the next sound plays as made.
    FramesFor(SoundMixer_MuteFade + SdlAudio_Granted().samples);
    EXPECT_FALSE(SdlAudio_Muted());
    const std::uint64_t unmuted = SdlAudio_Mixer().samplesOut.load();
    Kit_PlaySound(Sound_Move);
    FramesFor(4800);
    const std::uint64_t started = SdlAudio_Mixer().lastStart.load();

    std::uint64_t offset = 0;
    const std::vector<std::int16_t> file = Written(offset);
    const std::vector<std::int16_t> expected = Sound(Sound_Move, 100000);
    const std::size_t first = static_cast<std::size_t>(offset + started);
    EXPECT_GE(started, unmuted);
    ASSERT_GE(file.size(), first + expected.size());
    EXPECT_TRUE(Silent(file, 0, first)) << "the four-row sound asked for while muted was heard";
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + static_cast<std::ptrdiff_t>(first)));
    EXPECT_TRUE(Silent(file, first + expected.size(), file.size()));
}

// Muting in the middle of a sound fades it out from the next buffer; nothing of it comes
// back.
TEST_F(DiskAudio, MutingFadesOutASoundThatPlays)
{
    Start();
    FramesFor(2400);
    Kit_PlaySound(Sound_GameOver);
    FramesFor(4800);
    ASSERT_EQ(SdlAudio_Mixer().starts.load(), 1u);
    SdlAudio_ToggleMute();
    const std::uint64_t muted = SdlAudio_Mixer().samplesOut.load();
    FramesFor(4800);
    SdlAudio_ToggleMute();
    FramesFor(4800);

    std::uint64_t offset = 0;
    const std::vector<std::int16_t> file = Written(offset);
    const std::size_t cut = static_cast<std::size_t>(offset + muted + SdlAudio_Granted().samples + SoundMixer_MuteFade);
    EXPECT_TRUE(Silent(file, cut, file.size()));
    EXPECT_FALSE(Silent(file, 0, cut));
}

// While the window is in the background the game stands still, and so does its sound: the
// sound playing when the focus went fades out, and does not come back with the focus.
TEST_F(DiskAudio, StandingStillSilencesTheSound)
{
    Start();
    FramesFor(2400);
    Kit_PlaySound(Sound_GameOver);
    FramesFor(4800);
    ASSERT_EQ(SdlAudio_Mixer().starts.load(), 1u);
    std::uint64_t stillAt = 0;
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    std::thread other([&] {
        SDL_Delay(200);
        stillAt = SdlAudio_Mixer().samplesOut.load();
        PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    EXPECT_EQ(Kit_Pump(), 0);
    other.join();
    FramesFor(4800);

    std::uint64_t offset = 0;
    const std::vector<std::int16_t> file = Written(offset);
    EXPECT_TRUE(Silent(file, static_cast<std::size_t>(offset + stillAt), file.size()));
}

// Without a device the kit starts, says so in one line, and its frames and sounds go on
// without it. A driver that does not exist fails as SDL starts its audio; the disk driver
// with a file it cannot write fails as it opens the device.
TEST(SoundMissing, TheKitStartsSilentWithOneLine)
{
    const struct {
        const char* what;
        const char* driver;
        const char* file;
    } cases[] = {
        {"no such driver", "no-such-driver", nullptr},
        {"a device that cannot open", "disk", "/nonexistent-kelmo-folder/out.raw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        SetEnvironment("XDG_RUNTIME_DIR", folder.Path().c_str());
        SetEnvironment("SDL_VIDEODRIVER", "dummy");
        SetEnvironment("SDL_AUDIODRIVER", c.driver);
        SetEnvironment("SDL_DISKAUDIOFILE", c.file);
        ::testing::internal::CaptureStderr();
        const int started = Kit_Start();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(started, 0);
        EXPECT_FALSE(SdlAudio_Playing());
        EXPECT_EQ(said.rfind("kelmo: no sound (", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        for (int frame = 0; frame < 10 && started == 0; ++frame) {
            EXPECT_EQ(Kit_Pump(), 0);
            EXPECT_EQ(Kit_Present(), 0);
            EXPECT_EQ(Kit_Clear(), 0);
            Kit_PlaySound(Sound_Rows4);
        }
        SdlAudio_ToggleMute();
        EXPECT_TRUE(SdlAudio_Muted()) << "the setting still toggles";
        SdlAudio_ToggleMute();
        Kit_End();
    }
    SetEnvironment("SDL_AUDIODRIVER", "dummy");
    SetEnvironment("SDL_DISKAUDIOFILE", nullptr);
}

// KELMO_SOUND comes from outside: on and off are taken, anything else is named in one line
// (cut short, control bytes shown as '?') and sound stays on.
TEST(SoundSetting, KelmoSoundOnOrOffAndOneLineForAnythingElse)
{
    const std::string longValue(100, 'x');
    const struct {
        const char* value;
        bool muted;
        std::string said;
    } cases[] = {
        {nullptr, false, ""},
        {"on", false, ""},
        {"off", true, ""},
        {"", false, ""},
        {"OFF", false, "kelmo: KELMO_SOUND is \"OFF\", not on or off: sound stays on\n"},
        {"of\x01\x1b[2J", false, "kelmo: KELMO_SOUND is \"of??[2J\", not on or off: sound stays on\n"},
        {longValue.c_str(), false,
            "kelmo: KELMO_SOUND is \"" + std::string(32, 'x') + "...\", not on or off: sound stays on\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        TempFolder folder;
        SetEnvironment("XDG_RUNTIME_DIR", folder.Path().c_str());
        SetEnvironment("SDL_VIDEODRIVER", "dummy");
        SetEnvironment("SDL_AUDIODRIVER", "dummy");
        SetEnvironment("KELMO_SOUND", c.value);
        ::testing::internal::CaptureStderr();
        const int started = Kit_Start();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(started, 0);
        EXPECT_TRUE(SdlAudio_Playing());
        EXPECT_EQ(SdlAudio_Muted(), c.muted);
        EXPECT_EQ(said, c.said);
        Kit_End();
    }
    SetEnvironment("KELMO_SOUND", nullptr);
}

} // namespace
