// A game heard as it leaves the program: the replay tests/replay/four-rows.kelr, whose first
// clear takes four rows at once, watched through the desktop's watch loop and kit on SDL's
// dummy video driver and its disk audio driver, which writes what a sound card would play
// to a file. The four-row sound must be in that file sample for sample, as the synthesiser
// made it, and nothing in the file go over -1 dBTP; muted, by KELMO_SOUND or by the kept setting, the same game writes silence.
#include "kit_fixture.h"

#include "platform/desktop/desktop_run.h"
#include "platform/kit.h"
#include "platform/sdl/sdl_audio.h"
#include "tests/support/sound_meter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The replay's frames (tests/traces/README.md): the four-row lock and the last frame.
constexpr std::uint32_t LockFrame = 869;
constexpr std::uint32_t LastFrame = 929;

// The watcher at the keys: 8x up to shortly before the lock, so that the test takes a few
// seconds, then 1x, at which every frame is drawn and heard (frames run unseen make no
// sound); after the last frame, Esc once the four-row sound has left the mixer.
struct Listener {
    bool slowed = false;
    int shownAfterEnd = 0;

    void BeforePass(std::uint32_t frames)
    {
        if (frames == 1) {
            for (int i = 0; i < 3; ++i) {
                PushTyped(SDLK_PLUS);
            }
        } else if (!slowed && frames + 12 >= LockFrame) {
            for (int i = 0; i < 3; ++i) {
                PushTyped(SDLK_MINUS);
            }
            slowed = true;
        }
        if (frames == LastFrame) {
            const SoundMixer& mixer = SdlAudio_Mixer();
            const std::uint64_t played = mixer.lastStart.load() + SdlAudio_Bank().length[Sound_Rows4];
            // At most ten seconds of frames, so a device that stops fails the test instead of
            // hanging it.
            if (mixer.samplesOut.load() > played + 4 * SdlAudio_Granted().samples || ++shownAfterEnd > 600) {
                PushKey(SDL_SCANCODE_ESCAPE, true);
            }
        }
    }

    static void Before(void* self, std::uint32_t frames) { static_cast<Listener*>(self)->BeforePass(frames); }
};

struct HeardCase {
    const char* name;
    const char* environment; // KELMO_SOUND; null: unset
    const char* setting;     // the kept setting's file; null: none
    bool heard;
};

std::ostream& operator<<(std::ostream& out, const HeardCase& c)
{
    return out << c.name;
}

class FourRowsHeard : public ::testing::TestWithParam<HeardCase> {
protected:
    void SetUp() override
    {
        UseDiskAudio(folder);
#if defined(_WIN32)
        SetEnvironment("APPDATA", folder.Path().c_str());
        settings = folder.File("Kelmo");
#else
        SetEnvironment("XDG_DATA_HOME", folder.File("data").c_str());
        SetEnvironment("XDG_CONFIG_HOME", folder.File("config").c_str());
        settings = folder.File("config/kelmo");
#endif
    }
    void TearDown() override
    {
        StopDiskAudio();
#if defined(_WIN32)
        SetEnvironment("APPDATA", nullptr);
#else
        SetEnvironment("XDG_DATA_HOME", nullptr);
        SetEnvironment("XDG_CONFIG_HOME", nullptr);
#endif
    }

    TempFolder folder;
    std::string settings;
};

TEST_P(FourRowsHeard, TheFourRowSoundIsWrittenAsMadeOrSilenceMuted)
{
    const HeardCase& c = GetParam();
    SetEnvironment("KELMO_SOUND", c.environment);
    if (c.setting != nullptr) {
        std::filesystem::create_directories(settings);
        WriteFile(settings + "/settings.txt", std::vector<unsigned char>(c.setting, c.setting + std::strlen(c.setting)));
    }
    Listener listener;
    RunObserver observer;
    observer.beforePass = Listener::Before;
    observer.context = &listener;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(DesktopRun_Watch("four-rows.kelr", &observer), 0);
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("frames, score and hash match the file (frames 929, score 1000)"), std::string::npos) << said;
    ASSERT_TRUE(listener.slowed);

    const SoundMixer& mixer = SdlAudio_Mixer();
    const SoundBank& bank = SdlAudio_Bank();
    const std::vector<unsigned char> bytes = ReadFile(folder.File("out.raw"));
    std::vector<std::int16_t> file(bytes.size() / 2);
    std::memcpy(file.data(), bytes.data(), file.size() * 2);
    // SDL writes silence of its own while the device is paused at its start: the mixer's
    // samples are the file's last ones.
    ASSERT_GE(file.size(), mixer.samplesOut.load());
    const std::size_t at = file.size() - static_cast<std::size_t>(mixer.samplesOut.load());
    if (!c.heard) {
        EXPECT_EQ(mixer.starts.load(), 0u);
        EXPECT_TRUE(std::all_of(file.begin(), file.end(), [](std::int16_t s) { return s == 0; }))
            << "sound was written while muted";
        return;
    }
    // The lock and the four rows are asked for in the lock's frame, and are the game's last
    // sounds. Past the lock's own length (and a buffer, should the callback have taken
    // the two requests in two buffers) the four-row sound plays alone, exactly as made.
    const std::size_t start = at + static_cast<std::size_t>(mixer.lastStart.load());
    const std::size_t alone = static_cast<std::size_t>(bank.length[Sound_Lock] + SdlAudio_Granted().samples);
    const std::size_t length = static_cast<std::size_t>(bank.length[Sound_Rows4]);
    ASSERT_GE(file.size(), start + length) << "the file ends before the four-row sound";
    const std::int16_t* made = bank.samples + bank.start[Sound_Rows4];
    EXPECT_TRUE(std::equal(made + alone, made + length, file.begin() + static_cast<std::ptrdiff_t>(start + alone)))
        << "the four-row sound is not in the file from sample " << start;
    EXPECT_TRUE(std::any_of(file.begin() + static_cast<std::ptrdiff_t>(start),
                            file.begin() + static_cast<std::ptrdiff_t>(start + alone),
                            [](std::int16_t s) { return s != 0; }));
    EXPECT_TRUE(std::all_of(file.begin() + static_cast<std::ptrdiff_t>(start + length), file.end(),
                            [](std::int16_t s) { return s == 0; }))
        << "something still rings after the four-row sound";
    // The whole game as the sound card gets it, the lock and the four rows together too.
    EXPECT_LE(SoundMeter_TruePeak(SoundMeter_Floats(file.data(), static_cast<int>(file.size()))), -1.0);
}

const HeardCase HeardCases[] = {
    {"Heard", nullptr, nullptr, true},
    {"MutedByKelmoSound", "off", nullptr, false},
    {"MutedByTheKeptSetting", nullptr, "sound=off\n", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FourRowsHeard, ::testing::ValuesIn(HeardCases),
                         [](const ::testing::TestParamInfo<HeardCase>& info) { return std::string(info.param.name); });

} // namespace
