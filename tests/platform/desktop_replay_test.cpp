// The desktop program's replays end to end, on SDL's dummy driver: a game played through
// the real kit with key events (the soak's bot at the keys), kept when it ends, then
// watched with the watcher's keys; and journals left by killed runs made into replays.
// Every frame the watcher runs must come to the state hash the played frame came to.
#include "kit_fixture.h"

#include "main/frame_loop.h"
#include "main/scene_state.h"
#include "model/blocks_game.h"
#include "platform/desktop/desktop_run.h"
#include "platform/replay/journal.h"
#include "platform/desktop/journal_file.h"
#include "platform/desktop/left_journals.h"
#include "platform/desktop/replay_store.h"
#include "platform/kit.h"
#include "platform/kit_game.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_pads.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_kit.h"
#include "harness/soak_bot.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;

// The pad bits a player presses.
constexpr int Bits[] = {Pad_Down, Pad_Left, Pad_Right, Pad_Up, Pad_Z, Pad_X, Pad_C, Pad_A};

// A player at the keyboard: a few frames on the title, Z, then the bot, until two seconds
// after its first cleared row (or the game's end); then Esc. The kit paces the frames at
// 60 a second, so the game is kept short. Every frame's state hash and the pad the frame
// saw are kept.
struct Player {
    SoakBot bot{77, 3};
    int held = 0;
    int want = 0;
    int afterScore = 0;
    std::vector<std::uint64_t> hashes;
    std::vector<int> pads;

    void Hold(int pad)
    {
        for (int bit : Bits) {
            if ((pad ^ held) & bit) {
                PushKey(SdlInput_KeyFor(bit), (pad & bit) != 0);
            }
        }
        held = pad;
    }

    void BeforePass(std::uint32_t frames)
    {
        if (afterScore > 120 || (Scene != Scene_Title && Flag_GameOverShown) || frames > 6000) {
            PushKey(SDL_SCANCODE_ESCAPE, true);
            return;
        }
        Hold(want);
    }

    void AfterFrame()
    {
        hashes.push_back(Kelmo_StateHash());
        pads.push_back(Kit_PadState());
        if (Scene == Scene_Title) {
            want = hashes.size() > 12 && held == 0 ? Pad_Z : 0;
        } else {
            want = bot.Next(Kelmo_Record());
            afterScore += Kelmo_Score() > 0 ? 1 : 0;
        }
    }

    static void Before(void* self, std::uint32_t frames) { static_cast<Player*>(self)->BeforePass(frames); }
    static void After(void* self, std::uint32_t) { static_cast<Player*>(self)->AfterFrame(); }
};

// A watcher pressing its keys at given shown frames, and checking every frame it runs
// against the game as it was played.
struct Viewer {
    struct Press {
        int at; // shown frame
        SDL_Keycode key;
    };
    const std::vector<std::uint64_t>* played = nullptr; // none: the frames are not checked
    std::size_t ends = 0;                                // without them: the replay's frames
    // A fixed list: GCC 12 warns wrongly of a null copy into a small vector of these.
    Press presses[32] = {};
    int pressCount = 0;
    void Add(int at, SDL_Keycode key) { presses[pressCount++] = Press{at, key}; }
    int shown = 0;
    std::uint32_t highest = 0;
    std::uint32_t framesRun = 0;
    int mismatches = 0;
    int quitAfter = 0; // shown frames after the replay's end, then Esc
    int endedFor = 0;
    bool restarted = false;
    std::uint32_t last = 0;
    std::string title; // the window's title as the last shown frame began

    void BeforePass(std::uint32_t frames)
    {
        ++shown;
        title = SDL_GetWindowTitle(SdlKit_Window);
        for (int i = 0; i < pressCount; ++i) {
            if (presses[i].at == shown) {
                PushTyped(presses[i].key);
            }
        }
        if (frames == (played != nullptr ? played->size() : ends) && ++endedFor > quitAfter) {
            PushKey(SDL_SCANCODE_ESCAPE, true);
        }
    }

    void AfterFrame(std::uint32_t frames)
    {
        ++framesRun;
        restarted = restarted || frames < last;
        last = frames;
        highest = frames > highest ? frames : highest;
        if (played != nullptr && (frames == 0 || frames > played->size() || Kelmo_StateHash() != (*played)[frames - 1])) {
            ++mismatches;
        }
    }

    static void Before(void* self, std::uint32_t frames) { static_cast<Viewer*>(self)->BeforePass(frames); }
    static void After(void* self, std::uint32_t frames) { static_cast<Viewer*>(self)->AfterFrame(frames); }
};

class DesktopReplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetEnvironment("SDL_VIDEODRIVER", "dummy");
        SetEnvironment("XDG_RUNTIME_DIR", folder.Path().c_str());
#if defined(_WIN32)
        SetEnvironment("APPDATA", folder.Path().c_str());
#else
        SetEnvironment("XDG_DATA_HOME", folder.File("data").c_str());
#endif
    }

    std::string Replays() const
    {
#if defined(_WIN32)
        return folder.File("Kelmo/replays");
#else
        return folder.File("data/kelmo/replays");
#endif
    }

    std::vector<std::string> Files(const std::string& suffix) const
    {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Replays(), error)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    // Plays a game with the bot; the replay kept of it, read.
    std::vector<unsigned char> PlayAndKeep(Player& player, Replay& replay)
    {
        RunObserver observer;
        observer.beforePass = Player::Before;
        observer.afterFrame = Player::After;
        observer.context = &player;
        EXPECT_EQ(DesktopRun_Play(&observer), 0);
        const std::vector<std::string> kept = Files(ReplayFile_Suffix);
        EXPECT_EQ(kept.size(), 1u);
        EXPECT_TRUE(Files(JournalFile_Suffix).empty()) << "the journal is left behind";
        if (kept.size() != 1) {
            return {};
        }
        keptPath = kept[0];
        std::vector<unsigned char> bytes = ReadFile(keptPath);
        ReplayError error;
        EXPECT_TRUE(ReplayFile_Read(bytes.data(), bytes.size(), static_cast<std::uint32_t>(Kelmo_RulesVersion()), replay,
                                    error))
            << error.text;
        return bytes;
    }

    int Watch(const char* what, Viewer& viewer)
    {
        RunObserver observer;
        observer.beforePass = Viewer::Before;
        observer.afterFrame = Viewer::After;
        observer.context = &viewer;
        return DesktopRun_Watch(what, &observer);
    }

    TempFolder folder;
    std::string keptPath;
};

TEST_F(DesktopReplay, PlayedGameIsKeptAndWatchedFrameForFrame)
{
    Player player;
    Replay replay;
    const std::vector<unsigned char> bytes = PlayAndKeep(player, replay);
    ASSERT_FALSE(bytes.empty());
    const ReplayHeader& header = replay.header;
    EXPECT_EQ(header.frames, player.hashes.size());
    EXPECT_EQ(header.hash, player.hashes.back());
    EXPECT_EQ(header.score, Kelmo_Score());
    EXPECT_GT(header.score, 0) << "the bot cleared no row: the game proves less than it should";
    EXPECT_EQ(header.seed, SdlKit_ClockSeed);
    EXPECT_EQ(header.missingImages, 0);
    // One pad a frame, as each frame body saw it.
    PadReader pads;
    ASSERT_TRUE(ReplayPads_StartReading(pads, replay.pads, replay.padSize, header.frames));
    std::vector<int> kept;
    for (int pad; (pad = ReplayPads_Read(pads)) >= 0;) {
        kept.push_back(pad);
    }
    EXPECT_TRUE(kept == player.pads);
    // The name says when and what.
    EXPECT_EQ(fs::path(keptPath).filename().string(), ReplayFile_Name(header, 1));
    // How tests/replay/desktop-game.kelr was made (tests/traces/README.md).
    if (const char* keep = std::getenv("KELMO_KEEP_REPLAY")) {
        fs::copy_file(keptPath, keep, fs::copy_options::overwrite_existing);
    }

    // Watched: every key of the watcher on the way, then straight to the end.
    Viewer viewer;
    viewer.played = &player.hashes;
    const Viewer::Press presses[] = {
        {5, SDLK_PLUS},    {5, SDLK_PLUS},    {5, SDLK_KP_PLUS}, {30, SDLK_SPACE},  {32, SDLK_PERIOD},
        {33, SDLK_PERIOD}, {34, SDLK_SPACE},  {40, SDLK_MINUS},  {40, SDLK_MINUS},  {40, SDLK_MINUS},
        {40, SDLK_MINUS},  {40, SDLK_KP_MINUS}, {60, SDLK_EQUALS}, {60, SDLK_PLUS}, {70, SDLK_HOME},
        {90, SDLK_END},
    };
    for (const Viewer::Press& press : presses) {
        viewer.Add(press.at, press.key);
    }
    viewer.quitAfter = 3;
    EXPECT_EQ(Watch(keptPath.c_str(), viewer), 0);
    EXPECT_EQ(viewer.mismatches, 0);
    EXPECT_TRUE(viewer.restarted) << "Home did not go back to the start";
    EXPECT_EQ(viewer.highest, header.frames);
    // What the title said last: at 1x after the presses, ended, all matching.
    EXPECT_EQ(viewer.title, "Kelmo - replay 1x - ended: frames, score and hash match the file");
}

// A journal as a killed run leaves it: batches of changes, each closed by a count, and a
// last batch torn off by the kill.
std::vector<std::uint8_t> KilledJournal(const JournalHeader& header, const std::vector<int>& pads, std::size_t written)
{
    std::vector<std::uint8_t> bytes(Journal_HeaderSize);
    Journal_PutHeader(header, bytes.data());
    std::uint8_t record[Journal_RecordSize];
    int pad = 0;
    for (std::size_t frame = 0; frame < pads.size(); ++frame) {
        if (pads[frame] != pad) {
            pad = pads[frame];
            Journal_PutChange(record, static_cast<std::uint32_t>(frame), pad);
            bytes.insert(bytes.end(), record, record + sizeof record);
        }
        if ((frame + 1) % 300 == 0 && frame + 1 <= written) {
            Journal_PutCount(record, static_cast<std::uint32_t>(frame + 1));
            bytes.insert(bytes.end(), record, record + sizeof record);
        }
    }
    // The torn end: half a record.
    bytes.insert(bytes.end(), record, record + 4);
    return bytes;
}

// Pads of a player who starts the game and then slides, turns and drops, over and over.
std::vector<int> ScriptedPads(std::size_t frames)
{
    std::vector<int> pads(frames, 0);
    const int round[] = {Pad_Left, Pad_Left, 0, Pad_X, 0, Pad_Right, Pad_Right, Pad_Right, 0, Pad_Down, Pad_Down, 0};
    for (std::size_t frame = 20; frame < frames; ++frame) {
        pads[frame] = frame < 24 ? Pad_Z : round[(frame / 7) % 12];
    }
    return pads;
}

TEST_F(DesktopReplay, JournalsOfKilledRunsBecomeReplays)
{
    ASSERT_TRUE(fs::create_directories(Replays()));
    JournalHeader header;
    header.missingImages = 1u << 3; // gameover.png failed in the killed run
    header.rules = static_cast<std::uint32_t>(Kelmo_RulesVersion());
    header.seed = 4242;
    header.startedAt = 2000000000;
    // Killed after 4,000 frames: the batches up to frame 3,900 reached the file.
    WriteFile(Replays() + "/2000000000-1.journal", KilledJournal(header, ScriptedPads(4000), 3900));
    // An earlier one, killed sooner: each journal is played from a fresh start.
    JournalHeader earlier = header;
    earlier.missingImages = 0;
    earlier.seed = 99;
    earlier.startedAt = 1990000000;
    WriteFile(Replays() + "/1990000000-2.journal", KilledJournal(earlier, ScriptedPads(2000), 1800));
    // A run still going holds its journal: it is left alone.
    UserFolder replays;
    UserFileError error;
    ASSERT_TRUE(ReplayStore_Open(replays, error)) << error.text;
    JournalFile live;
    const std::uint8_t liveHeader[Journal_HeaderSize] = {'K', 'E', 'L', 'J', 1};
    ASSERT_TRUE(JournalFile_Create(replays, 2000000500, liveHeader, sizeof liveHeader, live, error)) << error.text;

    // The last one played is the later of the two.
    Viewer viewer;
    viewer.ends = 3900;
    viewer.Add(3, SDLK_END);
    EXPECT_EQ(Watch("last", viewer), 0);
    EXPECT_EQ(viewer.highest, 3900u);
    EXPECT_EQ(viewer.title, "Kelmo - replay 1x - ended: frames, score and hash match the file");

    const std::vector<std::string> kept = Files(ReplayFile_Suffix);
    ASSERT_EQ(kept.size(), 2u);
    for (const std::string& path : kept) {
        const std::vector<unsigned char> bytes = ReadFile(path);
        Replay replay;
        ReplayError problem;
        ASSERT_TRUE(ReplayFile_Read(bytes.data(), bytes.size(), header.rules, replay, problem)) << problem.text;
        const bool later = replay.header.playedAt == header.startedAt;
        const JournalHeader& from = later ? header : earlier;
        EXPECT_EQ(replay.header.frames, later ? 3900u : 1800u);
        EXPECT_EQ(replay.header.seed, from.seed);
        EXPECT_EQ(replay.header.missingImages, from.missingImages);
        if (!later) {
            Viewer other;
            other.ends = 1800;
            other.Add(2, SDLK_END);
            EXPECT_EQ(Watch(path.c_str(), other), 0);
            EXPECT_EQ(other.title, "Kelmo - replay 1x - ended: frames, score and hash match the file");
        }
    }
    const std::vector<std::string> journals = Files(JournalFile_Suffix);
    ASSERT_EQ(journals.size(), 1u) << "a killed run's journal stays, or the live one went";
    EXPECT_EQ(fs::path(journals[0]).filename().string(), live.name);
    JournalFile_Remove(replays, live);
    UserFiles_Close(replays);
}

#if !defined(_WIN32)
// A disk that fills up during the game, played by a limit on the size of the files the
// process writes: the journal's second batch does not fit. The game goes on to its end,
// says once that the journal is kept, and the journal becomes the replay of what reached
// it (the first half second) when there is room again.
TEST_F(DesktopReplay, ADiskFullDuringTheGameKeepsTheJournal)
{
    struct Quitter {
        Player player;
        static void Before(void* self, std::uint32_t frames)
        {
            Player& player = static_cast<Quitter*>(self)->player;
            if (frames >= 400) {
                PushKey(SDL_SCANCODE_ESCAPE, true);
            } else {
                player.BeforePass(frames);
            }
        }
    } quitter;
    RunObserver observer;
    observer.beforePass = Quitter::Before;
    observer.afterFrame = Player::After;
    observer.context = &quitter.player;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Room for the header and the first batch (a few changes on the title), and for the
    // line on stderr, which the test catches in a file; not for 300 frames of the bot.
    small.rlim_cur = 400;
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ::testing::internal::CaptureStderr();
    const int played = DesktopRun_Play(&observer);
    const std::string said = ::testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(played, 0);
    EXPECT_GT(quitter.player.hashes.size(), 330u) << "the game ended before its second batch";
    EXPECT_NE(said.find("kept as a journal"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(Files(ReplayFile_Suffix).empty());
    ASSERT_EQ(Files(JournalFile_Suffix).size(), 1u);

    UserFolder replays;
    UserFileError error;
    ASSERT_TRUE(ReplayStore_Open(replays, error)) << error.text;
    EXPECT_EQ(LeftJournals_Keep(replays), 1);
    UserFiles_Close(replays);
    EXPECT_TRUE(Files(JournalFile_Suffix).empty());
    const std::vector<std::string> kept = Files(ReplayFile_Suffix);
    ASSERT_EQ(kept.size(), 1u);
    const std::vector<unsigned char> bytes = ReadFile(kept[0]);
    Replay replay;
    ReplayError problem;
    ASSERT_TRUE(ReplayFile_Read(bytes.data(), bytes.size(), static_cast<std::uint32_t>(Kelmo_RulesVersion()), replay,
                                problem))
        << problem.text;
    EXPECT_EQ(replay.header.frames, 30u);
    EXPECT_EQ(replay.header.hash, quitter.player.hashes[29]);
}
#endif

} // namespace
