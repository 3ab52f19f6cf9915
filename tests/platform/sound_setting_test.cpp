// The sound setting kept between runs: what the file may hold, and the kit reading it at
// start and keeping each change of M, whatever lies in the settings folder.
#include "kit_fixture.h"

#include "platform/desktop/sound_setting.h"
#include "platform/kit.h"
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Key by key: every good key is taken, a bad line is named (the first one) and its key keeps
// its default.
TEST(SoundSettingParse, KeyByKeyAndWhatIsNotASetting)
{
    const struct {
        std::string bytes;
        bool good;
        bool muted;
        int volume;
        const char* why;
    } cases[] = {
        {"sound=on\n", true, false, 10, ""},
        {"sound=off\n", true, true, 10, ""},
        {"sound=off", true, true, 10, ""},
        {"  sound = off \t\r\n", true, true, 10, ""},
        {"# kept by Kelmo\n\n\tsound=off\r\n\n", true, true, 10, ""},
        {"sound=off\nsound=on\n", true, false, 10, ""},
        {"sound=off\nvolume=4\n", true, true, 4, ""},
        {"volume = 0\r\n", true, false, 0, ""},
        {"volume=10\nsound=off\n", true, true, 10, ""},
        {"volume=07\n", true, false, 7, ""},
        {"", false, false, 10, "no sound=on or sound=off in it"},
        {"# nothing\n\n", false, false, 10, "no sound=on or sound=off in it"},
        {"sound=OFF\n", false, false, 10, "line 1 is \"sound=OFF\", not sound=on or sound=off"},
        {"sound\n", false, false, 10, "line 1 is \"sound\", not sound=on or sound=off"},
        // A bad volume: one line, the default volume, and the sound as the file says.
        {"sound=off\nvolume=11\n", false, true, 10, "line 2 is \"volume=11\", not volume=0 to volume=10"},
        {"volume=-1\nsound=off\n", false, true, 10, "line 1 is \"volume=-1\", not volume=0 to volume=10"},
        {"volume=\nvolume=3\n", false, false, 3, "line 1 is \"volume=\", not volume=0 to volume=10"},
        {"volume=5 x\n", false, false, 10, "line 1 is \"volume=5 x\", not volume=0 to volume=10"},
        {"volume=99999999999999999999\n", false, false, 10,
            "line 1 is \"volume=99999999999999999999\", not volume=0 to volume=10"},
        {"sound=off\nsound=off x\n", false, true, 10, "line 2 is \"sound=off x\", not sound=on or sound=off"},
        {"colour=red\nvolume=2\nsound=up\n", false, false, 2, "line 1 is \"colour=red\", not sound=on or sound=off"},
        {std::string("sou\0nd=off\x1b[2J", 14), false, false, 10,
            "line 1 is \"sou?nd=off?[2J\", not sound=on or sound=off"},
        {std::string(100, 'x'), false, false, 10,
            "line 1 is \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\", not sound=on or sound=off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::vector<unsigned char> bytes = Bytes(c.bytes);
        SoundChoice choice{!c.muted, 99};
        char why[128] = "";
        EXPECT_EQ(SoundSetting_Parse(bytes.data(), bytes.size(), choice, why, sizeof why), c.good);
        EXPECT_EQ(choice.muted, c.muted);
        EXPECT_EQ(choice.volume, c.volume);
        EXPECT_STREQ(why, c.why);
    }
}

// Where the settings folder of a case lies, for the case to prepare or spoil.
struct SettingsPlace {
    TempFolder home;

    std::string Folder() const
    {
#if defined(_WIN32)
        return home.File("Kelmo");
#else
        return home.File("kelmo");
#endif
    }
    std::string File() const { return Folder() + "/settings.txt"; }
    void Holds(const std::string& text) const
    {
        fs::create_directory(Folder());
        fs::permissions(Folder(), fs::perms::owner_all);
        WriteFile(File(), Bytes(text));
    }
};

void SetSettingsHome(const char* path)
{
#if defined(_WIN32)
    SetEnvironment("APPDATA", path);
#else
    SetEnvironment("XDG_CONFIG_HOME", path);
#endif
}

struct KeptCase {
    const char* name;
    std::function<void(SettingsPlace&)> prepare; // before the kit starts; null: nothing there
    const char* environment;                     // KELMO_SOUND; null: unset
    bool startsMuted;
    const char* startSays; // a part of the one line printed at start; "": nothing printed
    std::function<void(SettingsPlace&)> meddle; // after the start, before M
    const char* mSays;     // the same for M's change
    bool keeps;            // M's changes reach the file
    std::function<void(SettingsPlace&)> after;  // what else must hold at the end
    bool needsUser = false; // a folder's mode stops the kit only when it is not root
    int volume = 10;        // the volume the run starts with, and keeps
};

std::ostream& operator<<(std::ostream& out, const KeptCase& c)
{
    return out << c.name;
}

// The kit on SDL's dummy drivers with the settings folder of a case: how it starts, what M
// keeps, and what the next start reads.
class SoundSettingKit : public ::testing::TestWithParam<KeptCase> {
protected:
    void SetUp() override
    {
        SetEnvironment("SDL_VIDEODRIVER", "dummy");
        SetEnvironment("SDL_AUDIODRIVER", "dummy");
        SetEnvironment("XDG_RUNTIME_DIR", runtime.Path().c_str());
        SetSettingsHome(place.home.Path().c_str());
    }
    void TearDown() override
    {
        Kit_End();
        SetEnvironment("KELMO_SOUND", nullptr);
        std::error_code ignored;
        fs::permissions(place.Folder(), fs::perms::owner_all, ignored);
        SetSettingsHome(nullptr);
    }

    // Starts the kit: what it printed.
    static std::string Start()
    {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Kit_Start(), 0) << SDL_GetError();
        return ::testing::internal::GetCapturedStderr();
    }

    // M pressed and let go, then a frame's end, which keeps the change: what it printed.
    static std::string PressM()
    {
        ::testing::internal::CaptureStderr();
        PushKey(SDL_SCANCODE_M, true);
        PushKey(SDL_SCANCODE_M, false);
        EXPECT_EQ(Kit_Pump(), 0);
        EXPECT_EQ(Kit_Present(), 0);
        EXPECT_EQ(Kit_Clear(), 0);
        return ::testing::internal::GetCapturedStderr();
    }

    std::string Kept() const
    {
        const std::vector<unsigned char> bytes = ReadFile(place.File());
        return std::string(bytes.begin(), bytes.end());
    }

    TempFolder runtime;
    SettingsPlace place;
};

bool SaysOnce(const std::string& said, const char* part)
{
    return part[0] == '\0' ? said.empty()
                           : said.find(part) != std::string::npos && std::count(said.begin(), said.end(), '\n') == 1;
}

std::string Setting(bool muted, int volume)
{
    return std::string(muted ? "sound=off\n" : "sound=on\n") + "volume=" + std::to_string(volume) + "\n";
}

TEST_P(SoundSettingKit, StartsAsTheFileSaysAndKeepsEachChange)
{
    const KeptCase& c = GetParam();
#if !defined(_WIN32)
    if (c.needsUser && geteuid() == 0) {
        GTEST_SKIP() << "root writes whatever a folder's mode says";
    }
#endif
    if (c.prepare) {
        c.prepare(place);
    }
    SetEnvironment("KELMO_SOUND", c.environment);
    const std::string started = Start();
    EXPECT_EQ(SdlAudio_Muted(), c.startsMuted);
    EXPECT_EQ(SdlAudio_Volume(), c.volume);
    EXPECT_TRUE(SaysOnce(started, c.startSays)) << started;
    if (c.meddle) {
        c.meddle(place);
    }

    const std::string first = PressM();
    EXPECT_EQ(SdlAudio_Muted(), !c.startsMuted);
    EXPECT_TRUE(SaysOnce(first, c.mSays)) << first;
    if (c.keeps) {
        EXPECT_EQ(Kept(), Setting(!c.startsMuted, c.volume));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(place.File())));
    }
    // Where the first change could not be kept, the next ones keep quiet.
    EXPECT_EQ(PressM(), "");
    EXPECT_EQ(SdlAudio_Muted(), c.startsMuted);
    if (c.keeps) {
        EXPECT_EQ(Kept(), Setting(c.startsMuted, c.volume));
        // The next run starts as this one was left.
        PressM();
        Kit_End();
        SetEnvironment("KELMO_SOUND", nullptr);
        EXPECT_EQ(Start(), "");
        EXPECT_EQ(SdlAudio_Muted(), !c.startsMuted);
        EXPECT_EQ(SdlAudio_Volume(), c.volume);
    }
    if (c.after) {
        c.after(place);
    }
    // No temporary file is left behind.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(place.Folder(), error)) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

// The volume keys' steps are kept as M's change is, and the next run starts with them.
TEST(SoundSettingVolume, TheVolumeKeysChangeIsKeptAndReadBack)
{
    SettingsPlace place;
    TempFolder runtime;
    SetEnvironment("SDL_VIDEODRIVER", "dummy");
    SetEnvironment("SDL_AUDIODRIVER", "dummy");
    SetEnvironment("XDG_RUNTIME_DIR", runtime.Path().c_str());
    SetSettingsHome(place.home.Path().c_str());
    ASSERT_EQ(Kit_Start(), 0) << SDL_GetError();
    EXPECT_EQ(SdlAudio_Volume(), 10);
    for (int i = 0; i < 3; ++i) {
        PushKey(SDL_SCANCODE_LEFTBRACKET, true);
        PushKey(SDL_SCANCODE_LEFTBRACKET, false);
    }
    EXPECT_EQ(Kit_Pump(), 0);
    EXPECT_EQ(Kit_Present(), 0);
    EXPECT_EQ(SdlAudio_Volume(), 7);
    const std::vector<unsigned char> kept = ReadFile(place.File());
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "sound=on\nvolume=7\n");
    Kit_End();
    ASSERT_EQ(Kit_Start(), 0) << SDL_GetError();
    EXPECT_EQ(SdlAudio_Volume(), 7);
    EXPECT_FALSE(SdlAudio_Muted());
    Kit_End();
    SetSettingsHome(nullptr);
}

std::string Huge()
{
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "sound=off\n";
    }
    return text;
}

const KeptCase KeptCases[] = {
    {"NoFile", nullptr, nullptr, false, "", nullptr, "", true, nullptr},
    {"On", [](SettingsPlace& p) { p.Holds("sound=on\n"); }, nullptr, false, "", nullptr, "", true, nullptr},
    {"OffAsNotepadLeavesIt", [](SettingsPlace& p) { p.Holds("sound=off\r\n"); }, nullptr, true, "", nullptr, "", true,
        nullptr},
    // KELMO_SOUND overrules the file at start; the player's changes are kept all the same.
    {"EnvironmentOffOverFileOn", [](SettingsPlace& p) { p.Holds("sound=on\n"); }, "off", true, "", nullptr, "", true,
        nullptr},
    {"EnvironmentOnOverFileOff", [](SettingsPlace& p) { p.Holds("sound=off\n"); }, "on", false, "", nullptr, "", true,
        nullptr},
    {"Junk", [](SettingsPlace& p) { p.Holds("volume=11\x01\n"); }, nullptr, false,
        "settings.txt: line 1 is \"volume=11?\", not volume=0 to volume=10; that line is ignored\n", nullptr, "", true,
        nullptr},
    {"AVolumeKept", [](SettingsPlace& p) { p.Holds("sound=on\nvolume=4\n"); }, nullptr, false, "", nullptr, "", true,
        nullptr, false, 4},
    // A bad volume costs one line and the default; the sound is taken as the file says.
    {"ABadVolume", [](SettingsPlace& p) { p.Holds("sound=off\nvolume=loud\n"); }, nullptr, true,
        "settings.txt: line 2 is \"volume=loud\", not volume=0 to volume=10; that line is ignored\n", nullptr, "",
        true, nullptr},
    {"Huge", [](SettingsPlace& p) { p.Holds(Huge()); }, nullptr, false,
        "settings.txt: too large; the sound setting there is ignored\n", nullptr, "", true, nullptr},
    // A folder where the file goes can neither be read nor replaced.
    {"AFolderInItsPlace",
        [](SettingsPlace& p) {
            p.Holds("");
            fs::remove(p.File());
            fs::create_directory(p.File());
        },
        nullptr, false, "settings.txt: ", nullptr, "kelmo: the sound setting is not kept: ", false,
        [](SettingsPlace& p) { EXPECT_TRUE(fs::is_directory(p.File())); }},
    {"TheFolderGoneWhilePlaying", nullptr, nullptr, false, "",
        [](SettingsPlace& p) { fs::remove_all(p.Folder()); }, "kelmo: the sound setting is not kept: ", false,
        nullptr},
    // The settings home is a file: no folder can be made in it. Said at the first change, as
    // for a folder that cannot be written, not at every start.
    {"NoFolderCanBeMade",
        [](SettingsPlace& p) {
            WriteFile(p.home.File("file"), Bytes("x"));
            SetSettingsHome(p.home.File("file/deeper").c_str());
        },
        nullptr, false, "", nullptr, "kelmo: the sound setting is not kept: ", false, nullptr},
#if !defined(_WIN32)
    // Never followed, never written through: the link itself is replaced.
    {"ALinkInItsPlace",
        [](SettingsPlace& p) {
            p.Holds("");
            fs::remove(p.File());
            WriteFile(p.home.File("elsewhere.txt"), Bytes("sound=off\n# the player's own\n"));
            fs::create_symlink(p.home.File("elsewhere.txt"), p.File());
        },
        nullptr, false, "settings.txt: a symbolic link, not followed; the sound setting there is ignored\n", nullptr,
        "", true,
        [](SettingsPlace& p) {
            const std::vector<unsigned char> other = ReadFile(p.home.File("elsewhere.txt"));
            EXPECT_EQ(std::string(other.begin(), other.end()), "sound=off\n# the player's own\n");
        }},
    {"AFolderThatCannotBeWritten",
        [](SettingsPlace& p) {
            p.Holds("sound=on\n");
            fs::permissions(p.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
        },
        nullptr, false, "", nullptr, "kelmo: the sound setting is not kept: ", false,
        [](SettingsPlace& p) {
            const std::vector<unsigned char> kept = ReadFile(p.File());
            EXPECT_EQ(std::string(kept.begin(), kept.end()), "sound=on\n");
        },
        true},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, SoundSettingKit, ::testing::ValuesIn(KeptCases),
                         [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

} // namespace
