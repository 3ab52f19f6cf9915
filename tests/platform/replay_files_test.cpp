// What the desktop keeps of a game on disk: the player's folder and its hostile forms, whole
// files and their names, the journal as a killed run leaves it, and the journal's hold.
#include "kit_fixture.h"

#include "platform/replay/journal.h"
#include "platform/desktop/journal_file.h"
#include "platform/desktop/replay_store.h"
#include "platform/desktop/user_files.h"
#include "platform/kit.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_pads.h"

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>
#include <ctime>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Each test here runs the store on a folder of its own: SetUp redirects the per-user data location
// into a TempFolder, the test calls Open, and TearDown closes the handle. Tests plant files, links
// or permissions through the filesystem directly, then check what the store does with them, so
// that the check does not lean on the code under test. The journal's byte format needs no folder
// and is tested apart, on buffers put together by JournalBuilder; only the last test joins the
// two, with journal files that are held and taken.
class ReplayFiles : public ::testing::Test {
protected:
    // Only sets the environment and works out the expected path; nothing is created, so a test can
    // plant its own obstacle before it calls Open.
    void SetUp() override
    {
#if defined(_WIN32)
        SetEnvironment("APPDATA", folder.Path().c_str());
        game = folder.File("Kelmo");
#else
        // "data" does not exist yet, so opening the store has to make the whole chain: data, kelmo
        // and replays.
        SetEnvironment("XDG_DATA_HOME", folder.File("data").c_str());
        game = folder.File("data/kelmo");
#endif
    }
    // Runs before the members are destroyed, so the folder is closed before TempFolder removes it.
    // It also runs after a failed Open and after a test that closed the folder itself, so closing
    // must be harmless in both cases.
    void TearDown() override { UserFiles_Close(replays); }

    // Starts from an empty error, so a reason checked afterwards comes from this call and not from
    // an earlier failure in the same test.
    bool Open()
    {
        error = UserFileError{};
        return ReplayStore_Open(replays, error);
    }

    // Lists the directory itself rather than asking UserFiles_List, so stray temporary files show
    // up too. The order is unspecified, which is why callers compare it with one name or none. A
    // missing folder throws.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(game + "/replays")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    TempFolder folder;
    // Where the store is expected to put its folder, worked out here independently; the replays
    // belong in its "replays" subfolder.
    std::string game;
    UserFolder replays;
    UserFileError error;
};

TEST_F(ReplayFiles, FolderIsMadeWhereMissingAndWrittenWhole)
{
    ASSERT_TRUE(Open()) << error.text;
    EXPECT_EQ(fs::path(replays.path), fs::path(game + "/replays"));
#if !defined(_WIN32)
    struct stat info;
    ASSERT_EQ(stat(replays.path, &info), 0);
    // The mask drops the file type bits and keeps the permissions: full access for the owner, none
    // for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
#endif
    const std::string first = "first", second = "second";
    // The flag before `error` says whether an existing file may be replaced. With false a second
    // write under the same name answers Taken; with true it goes through.
    EXPECT_EQ(UserFiles_Write(replays, "a.kelr", first.data(), first.size(), false, error), UserWrite::Done);
    // Taken: the file stays as it was.
    EXPECT_EQ(UserFiles_Write(replays, "a.kelr", second.data(), second.size(), false, error), UserWrite::Taken);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(UserFiles_Read(replays, "a.kelr", 100, bytes, error)) << error.text;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), first);
    // Replaced when asked (a settings file).
    EXPECT_EQ(UserFiles_Write(replays, "a.kelr", second.data(), second.size(), true, error), UserWrite::Done);
    ASSERT_TRUE(UserFiles_Read(replays, "a.kelr", 100, bytes, error));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), second);
    // The file now holds the 6 bytes of "second", so a limit of 3 must fail the read instead of
    // returning a cut-off file.
    EXPECT_FALSE(UserFiles_Read(replays, "a.kelr", 3, bytes, error)) << "past the limit";
    // No temporary file is left, and only the named ones are listed.
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.kelr"});
    EXPECT_EQ(UserFiles_List(replays, ".kelr"), std::vector<std::string>{"a.kelr"});
    EXPECT_TRUE(UserFiles_List(replays, ".journal").empty());
    EXPECT_TRUE(UserFiles_Remove(replays, "a.kelr"));
    EXPECT_TRUE(Entries().empty());
}

#if !defined(_WIN32)
TEST_F(ReplayFiles, HostileFoldersAreRefusedWithTheirReason)
{
    // The links in the table lead here. It stays empty as long as nothing is made or written
    // through them.
    TempFolder elsewhere;
    // Each row: what is put in the way, and the start of the reason given.
    const struct {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything; both paths come in as
        // arguments.
        void (*plant)(const std::string& game, const std::string& elsewhere);
        const char* reason;
    } cases[] = {
        {"the game's folder a link elsewhere",
         [](const std::string& game, const std::string& other) {
             fs::create_directories(fs::path(game).parent_path());
             fs::create_directory_symlink(other, game);
         },
         "kelmo: a symbolic link, not followed"},
        {"the replays folder a link elsewhere",
         [](const std::string& game, const std::string& other) {
             fs::create_directories(game);
             fs::create_directory_symlink(other, game + "/replays");
         },
         "replays: a symbolic link, not followed"},
        {"a file where the game's folder goes",
         [](const std::string& game, const std::string&) {
             fs::create_directories(fs::path(game).parent_path());
             WriteFile(game, {'x'});
         },
         "kelmo: Not a directory"},
        {"a dangling link where the replays go",
         [](const std::string& game, const std::string&) {
             fs::create_directories(game);
             // The target does not exist, so a check that follows links would report nothing
             // there. The link itself has to be noticed.
             fs::create_symlink("/nonexistent/kelmo-replays", game + "/replays");
         },
         "replays: a symbolic link, not followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's obstacle. remove_all deletes a symbolic link without entering
        // its target, so this step cannot empty `elsewhere` and hide a stray write.
        fs::remove_all(folder.File("data"));
        c.plant(game, elsewhere.Path());
        EXPECT_FALSE(Open());
        const std::string text = error.text;
        // Searched for anywhere in the text, so the message may put the leading part of the path
        // before the reason.
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_TRUE(fs::is_empty(elsewhere.Path())) << "something was written through the link";
    }
}

TEST_F(ReplayFiles, FolderOfAnotherUserIsRefusedAndOursIsClosedToOthers)
{
    fs::create_directories(game + "/replays");
    // chmod is not subject to the umask, unlike the mode given when the folder is made, so group
    // and others really can write here before Open.
    ASSERT_EQ(chmod(game.c_str(), 0777), 0);
    ASSERT_TRUE(Open()) << error.text;
    struct stat info;
    ASSERT_EQ(stat(game.c_str(), &info), 0);
    // 0022 is the write bit for group and for others. Open is expected to take these away from a
    // folder we own, not to refuse it.
    EXPECT_EQ(info.st_mode & 0022, 0u) << "others may still write in the game's folder";
    UserFiles_Close(replays);
    // The permission checks above have already run by now; only the ownership part is skipped for
    // an ordinary user.
    if (geteuid() != 0) {
        GTEST_SKIP() << "handing a folder to another user takes root";
    }
    // Only the inner folder changes hands. The game's folder is still ours, so the reason has to
    // name "replays".
    ASSERT_EQ(chown((game + "/replays").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(Open());
    EXPECT_NE(std::string(error.text).find("replays: owned by user 65534, not by us"), std::string::npos) << error.text;
}

// Temporary files a killed run left go at the next start; a file that is not ours, or one
// that a live run is writing, stays.
TEST_F(ReplayFiles, LeftoverTemporaryFilesGoAndNothingElse)
{
    ASSERT_TRUE(Open()) << error.text;
    TempFolder elsewhere;
    WriteFile(elsewhere.File("target"), {'t'});
    // What is planted under the name. Held is a plain file that also carries an exclusive lock, as
    // a file being written by a live run does.
    enum Kind { Plain, Held, Link, Fifo, Folder };
    // A file goes only when everything holds at once: a name of ours, a regular file, old, and not
    // locked. The rows that stay each break one of these. `ours` is checked against the name test
    // alone, `goes` against the clean-up.
    const struct {
        const char* name;
        Kind kind;
        bool old;  // last written an hour ago; else just now
        bool ours; // a name the game gives its temporary files
        bool goes;
    } cases[] = {
        {".1799000000-4242.journal.tmp", Plain, true, true, true}, // killed while its journal was made
        {".-5-4242.journal.tmp", Plain, true, true, true},         // a clock before 1970
        {".2027-01-03_22-00-00_score-0.kelr.4242.0.tmp", Plain, true, true, true}, // killed in the replay's write
        {".settings.txt.77.3.tmp", Plain, true, true, true},
        {".2027-01-03_22-00-00_score-0.kelr.4243.0.tmp", Held, true, true, false}, // a live run writes it
        {".1799000000-4243.journal.tmp", Plain, false, true, false}, // made a moment ago: its lock may come yet
        {".1799000000-4244.journal.tmp", Link, true, true, false},
        {".x.kelr.1.2.tmp", Fifo, true, true, false},
        {".x.kelr.3.4.tmp", Folder, true, true, false},
        {".notes.tmp", Plain, true, false, false},
        {"x.kelr.1.2.tmp", Plain, true, false, false},
        {"..1.2.tmp", Plain, true, false, false},
        {".a.b.2.tmp", Plain, true, false, false},
        {".x-4242.journal.tmp", Plain, true, false, false},
        {".1799000000-4242.journal", Plain, true, false, false},
        {"1799000000-4242.journal", Plain, true, false, false},
    };
    const std::string place = game + "/replays/";
    // These descriptors must stay open until the clean-up has run, since closing one drops its
    // lock.
    std::vector<int> held;
    for (const auto& c : cases) {
        const std::string path = place + c.name;
        switch (c.kind) {
        case Plain:
        case Held:
            WriteFile(path, {'x'});
            break;
        case Link:
            fs::create_symlink(elsewhere.File("target"), path);
            break;
        case Fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            break;
        case Folder:
            fs::create_directory(path);
            break;
        }
        if (c.kind == Held) {
            // A flock belongs to the open file, not to the process, so the clean-up's own open of
            // this file meets the lock even though both happen in one process.
            const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(file, 0);
            ASSERT_EQ(flock(file, LOCK_EX | LOCK_NB), 0);
            held.push_back(file);
        }
        if (c.old) {
            // The first entry leaves the access time alone; the second sets the modification time
            // 3600 seconds back. This has to come after WriteFile, which would set it to now
            // again.
            const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(std::time(nullptr) - 3600), 0}};
            // Without AT_SYMLINK_NOFOLLOW the target would be aged and the link would stay new, so
            // the link row would be kept for its age and not for being a link.
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }
    }
    UserFiles_RemoveLeftovers(replays);
    for (const auto& c : cases) {
        // symlink_status looks at the entry itself, so a link counts as present whatever has
        // become of its target.
        EXPECT_EQ(!fs::exists(fs::symlink_status(place + c.name)), c.goes) << c.name;
        // Only the name is passed, so the link, the FIFO and the folder still count as temporary
        // names although the clean-up leaves them.
        EXPECT_EQ(UserFiles_Temporary(c.name), c.ours) << c.name;
    }
    EXPECT_TRUE(fs::exists(elsewhere.File("target")));
    for (const int file : held) {
        close(file);
    }
}

TEST_F(ReplayFiles, FilesAreReadOnlyWhenRegularAndNeverThroughALink)
{
    ASSERT_TRUE(Open()) << error.text;
    TempFolder elsewhere;
    WriteFile(elsewhere.File("secret"), {'s'});
    fs::create_symlink(elsewhere.File("secret"), game + "/replays/link.kelr");
    // Nobody ever writes to this FIFO. An ordinary blocking open for reading would wait forever,
    // so the read must find out what it is without waiting.
    ASSERT_EQ(mkfifo((game + "/replays/fifo.kelr").c_str(), 0600), 0);
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(UserFiles_Read(replays, "link.kelr", 100, bytes, error));
    EXPECT_NE(std::string(error.text).find("a symbolic link, not followed"), std::string::npos) << error.text;
    EXPECT_FALSE(UserFiles_Read(replays, "fifo.kelr", 100, bytes, error));
    EXPECT_NE(std::string(error.text).find("not a regular file"), std::string::npos) << error.text;
    // Neither is taken for the last replay.
    std::string last;
    // Both entries end in .kelr and so look like replays by name; the search has to pass over them
    // and report that there is none.
    EXPECT_FALSE(ReplayStore_Last(replays, last));
}
#endif

// A small valid replay with two pad values. `seed` exists to make the bytes of two games differ
// when their time and score are equal.
std::vector<std::uint8_t> AReplay(std::int64_t playedAt, int score, std::uint32_t seed = 0)
{
    PadWriter pads;
    ReplayPads_StartWriting(pads);
    ReplayPads_Write(pads, 0);
    ReplayPads_Write(pads, Pad_Z);
    ReplayPads_FinishWriting(pads);
    ReplayHeader header;
    header.rules = 1;
    header.playedAt = playedAt;
    header.score = score;
    header.seed = seed;
    std::vector<std::uint8_t> bytes;
    ReplayError error;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(ReplayFile_Write(header, pads, bytes, error)) << error.text;
    return bytes;
}

TEST_F(ReplayFiles, ReplaysAreNamedByWhenAndScoreAndNeverOverwritten)
{
    ASSERT_TRUE(Open()) << error.text;
    ReplayHeader header;
    header.playedAt = 1800000000;
    header.score = 1200;
    std::vector<std::string> names;
    // Three games in the same second with the same score; then the first of them again, as
    // a journal whose replay was written before its run was killed comes round again.
    for (const std::uint32_t seed : {1u, 2u, 3u, 1u}) {
        std::string name;
        // `header` is the same in all four rounds, so only the replay's bytes can tell a new game
        // from one already kept. Seeds 2 and 3 get new names; the second seed 1 gets its first
        // name back.
        ASSERT_TRUE(ReplayStore_Keep(replays, header, AReplay(header.playedAt, 1200, seed), name, error))
            << error.text;
        names.push_back(name);
    }
    // Date and time in local time, then the score; the second game in the same second gets
    // a number.
    const std::string& plain = names[0];
    // Only the length of the date is compared, because the local time depends on the machine's
    // zone. It also guards the substr calls below, which need a name of the expected shape.
    ASSERT_EQ(plain.size(), std::strlen("2027-01-15_08-00-00_score-1200.kelr"));
    // "2027-01-15_08-00-00" is 10 + 1 + 8 = 19 characters, so the score part starts at index 19.
    EXPECT_EQ(plain.substr(19), "_score-1200.kelr");
    // Cuts off the 5 characters of ".kelr" to put the number before the suffix.
    EXPECT_EQ(names[1], plain.substr(0, plain.size() - 5) + "_2.kelr");
    EXPECT_EQ(names[2], plain.substr(0, plain.size() - 5) + "_3.kelr");
    // A game kept already is not kept twice.
    EXPECT_EQ(names[3], plain);
    EXPECT_EQ(UserFiles_List(replays, ReplayFile_Suffix).size(), 3u);
}

TEST_F(ReplayFiles, LastIsTheReplayPlayedLatest)
{
    ASSERT_TRUE(Open()) << error.text;
    std::string last;
    EXPECT_FALSE(ReplayStore_Last(replays, last)) << "an empty folder has none";
    const struct {
        const char* name;
        // The latest time belongs to a.kelr, which is neither written last nor last by name.
        // Choosing by either of those would give c.kelr.
        std::int64_t playedAt;
    } kept[] = {{"b.kelr", 1700000300}, {"a.kelr", 1700000900}, {"c.kelr", 1700000100}};
    for (const auto& k : kept) {
        const std::vector<std::uint8_t> bytes = AReplay(k.playedAt, 0);
        ASSERT_EQ(UserFiles_Write(replays, k.name, bytes.data(), bytes.size(), false, error), UserWrite::Done);
    }
    // Not replays at all, whatever their names.
    const std::string junk(100, 'x');
    UserFiles_Write(replays, "z.kelr", junk.data(), junk.size(), false, error);
    // Four bytes are too few for a replay, so a file cut off right at its start must be passed
    // over, not reported as an error.
    UserFiles_Write(replays, "y.kelr", "KELR", 4, false, error);
    ASSERT_TRUE(ReplayStore_Last(replays, last));
    EXPECT_EQ(last, "a.kelr");
}

// --- the journal ------------------------------------------------------------------------

struct JournalBuilder {
    std::vector<std::uint8_t> bytes;
    // Starts with a complete header whose fields all differ, so that two fields swapped in writing
    // or reading would show. The negative start time checks that the sign survives.
    JournalBuilder()
    {
        JournalHeader header;
        header.missingImages = 2;
        header.rules = 7;
        header.seed = 0xDEADBEEF;
        header.startedAt = -5;
        // Journal_PutHeader writes into memory the caller provides, so the buffer needs its full
        // size first.
        bytes.resize(Journal_HeaderSize);
        Journal_PutHeader(header, bytes.data());
    }
    // From `frame` on the pad has this value, until a later change. Returning the builder lets a
    // test chain records in file order.
    JournalBuilder& Change(std::uint32_t frame, int pad)
    {
        std::uint8_t record[Journal_RecordSize];
        Journal_PutChange(record, frame, pad);
        bytes.insert(bytes.end(), record, record + sizeof record);
        return *this;
    }
    // States that the frames before `frames` are complete. Changes appended after the last count
    // are not played back.
    JournalBuilder& Count(std::uint32_t frames)
    {
        std::uint8_t record[Journal_RecordSize];
        Journal_PutCount(record, frames);
        bytes.insert(bytes.end(), record, record + sizeof record);
        return *this;
    }
    // Appends bytes unchecked, for torn or malformed records that the functions above cannot make.
    JournalBuilder& Raw(std::vector<std::uint8_t> more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

// Expands a journal into one pad value per frame, the way a reader would play it.
std::vector<int> PadsOf(const std::vector<std::uint8_t>& bytes)
{
    JournalHeader header;
    JournalReader reader;
    ReplayError error;
    EXPECT_TRUE(Journal_Read(bytes.data(), bytes.size(), header, reader, error)) << error.text;
    std::vector<int> pads;
    // A negative value ends the journal. Zero is a real frame with nothing pressed, so the loop
    // must not stop on it.
    for (int pad; (pad = Journal_NextPad(reader)) >= 0;) {
        pads.push_back(pad);
    }
    // The reader's own frame count must agree with the number of pads it hands out.
    EXPECT_EQ(pads.size(), reader.frames);
    return pads;
}

TEST(Journal, HeaderAndPadsComeBack)
{
    JournalBuilder journal;
    // The pad is 0x10 for frames 0 and 1, 0 for frames 2 and 3, and 0x1002 for frames 4 and 5.
    // Frame 3 has no record of its own: it keeps the value set at frame 2, across the count in
    // between.
    journal.Change(0, 0x10).Change(2, 0).Count(3).Change(4, 0x1002).Count(6);
    JournalHeader header;
    JournalReader reader;
    ReplayError error;
    ASSERT_TRUE(Journal_Read(journal.bytes.data(), journal.bytes.size(), header, reader, error));
    EXPECT_EQ(header.missingImages, 2);
    EXPECT_EQ(header.rules, 7u);
    EXPECT_EQ(header.seed, 0xDEADBEEFu);
    EXPECT_EQ(header.startedAt, -5);
    EXPECT_EQ(PadsOf(journal.bytes), (std::vector<int>{0x10, 0x10, 0, 0, 0x1002, 0x1002}));
}

TEST(Journal, ARunCutShortKeepsWhatFollowsFromTheLastCount)
{
    // Change(0, 0x10), Change(2, 0) and Count(4) give two frames of 0x10 and two of 0.
    const std::vector<int> first = {0x10, 0x10, 0, 0};
    // Each row: what follows the batch "change at 0, change at 2, count 4", and the pads kept.
    const struct {
        const char* name;
        // Adds the row's records after the good batch. Several bad rows end in a count that would
        // be valid by itself: reading must stop at the first bad record, not skip it and go on.
        std::function<void(JournalBuilder&)> more;
        // In the one row that grows, Change(5, 0x4) and Count(7) add three frames: frame 4 still
        // has 0, frames 5 and 6 have 0x4.
        std::vector<int> pads;
    } cases[] = {
        {"nothing more", [](JournalBuilder&) {}, first},
        {"half a record (a torn write)", [](JournalBuilder& j) { j.Raw({1, 2, 3, 4}); }, first},
        {"a batch without its count", [](JournalBuilder& j) { j.Change(5, 0x4); }, first},
        {"a tail of zeros", [](JournalBuilder& j) { j.Raw(std::vector<std::uint8_t>(64, 0)); }, first},
        {"a change that changes nothing", [](JournalBuilder& j) { j.Change(5, 0).Count(8); }, first},
        {"a change before the count", [](JournalBuilder& j) { j.Change(3, 0x4).Count(8); }, first},
        {"a count that goes back", [](JournalBuilder& j) { j.Count(2); }, first},
        {"an unknown kind", [](JournalBuilder& j) { j.Raw({9, 0, 0, 0, 1, 0, 7, 0}).Count(12); }, first},
        {"a pad past 16 bits", [](JournalBuilder& j) { j.Raw({5, 0, 0, 0, 0, 0, 1, 0}); }, first},
        {"another whole batch", [](JournalBuilder& j) { j.Change(5, 0x4).Count(7); },
         {0x10, 0x10, 0, 0, 0, 0x4, 0x4}},
        {"a count past the frame cap",
         [](JournalBuilder& j) { j.Count(ReplayFile_FrameCap + 1); }, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalBuilder journal;
        journal.Change(0, 0x10).Change(2, 0).Count(4);
        c.more(journal);
        EXPECT_EQ(PadsOf(journal.bytes), c.pads);
    }
    // Killed before the first batch: a header alone holds no frame.
    EXPECT_TRUE(PadsOf(JournalBuilder().bytes).empty());
}

TEST(Journal, NotAJournalIsRefused)
{
    JournalHeader header;
    JournalReader reader;
    ReplayError error;
    JournalBuilder journal;
    // One byte short of a header, so there is nothing to read the fields from.
    EXPECT_FALSE(Journal_Read(journal.bytes.data(), Journal_HeaderSize - 1, header, reader, error));
    EXPECT_STREQ(error.text, "not a Kelmo journal");
    // Byte 4, right after the four letters, is the version. The buffer is passed at full length
    // this time, so the version alone is at fault, and the message must name it.
    journal.bytes[4] = 9;
    EXPECT_FALSE(Journal_Read(journal.bytes.data(), journal.bytes.size(), header, reader, error));
    EXPECT_STREQ(error.text, "journal version 9 is not one this build reads (1)");
}

TEST_F(ReplayFiles, AJournalIsTakenOnlyOnceItsRunHasLetItGo)
{
    ASSERT_TRUE(Open()) << error.text;
    JournalFile held;
    const std::uint8_t header[Journal_HeaderSize] = {'K', 'E', 'L', 'J', 1};
    ASSERT_TRUE(JournalFile_Create(replays, 1234, header, sizeof header, held, error)) << error.text;
    // The journal is listed under its final name while it is still being written, so another run
    // can see it and has to be kept off by the hold.
    EXPECT_EQ(UserFiles_List(replays, JournalFile_Suffix), std::vector<std::string>{held.name});
    const std::uint8_t record[Journal_RecordSize] = {1, 0, 0, 0, 0, 0, 2, 0};
    ASSERT_TRUE(JournalFile_Append(held, record, sizeof record, error)) << error.text;

    JournalFile taken;
    // `held` is still open in this very process, so the hold must work between two opens of one
    // process as well.
    EXPECT_FALSE(JournalFile_Take(replays, held.name, taken)) << "taken while its run holds it";
    // Copied while the journal is open, so the later calls do not depend on what closing leaves in
    // `held`.
    const std::string name = held.name;
    JournalFile_Close(held); // as a killed run lets it go
    ASSERT_TRUE(JournalFile_Take(replays, name.c_str(), taken));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(JournalFile_ReadAll(taken, 1000, bytes, error)) << error.text;
    // The header and the one appended record, with nothing lost or added by closing and taking.
    EXPECT_EQ(bytes.size(), Journal_HeaderSize + Journal_RecordSize);
    JournalFile again;
    // Taking a journal also holds it, so two starting runs cannot both recover the same game.
    EXPECT_FALSE(JournalFile_Take(replays, name.c_str(), again)) << "taken twice";
    JournalFile_Remove(replays, taken);
    EXPECT_TRUE(UserFiles_List(replays, JournalFile_Suffix).empty());
    // The file is gone, and taking must not make a new one in its place.
    EXPECT_FALSE(JournalFile_Take(replays, name.c_str(), again));
#if !defined(_WIN32)
    // Something else under a journal's name is not taken: a FIFO (opened at once), a link.
    ASSERT_EQ(mkfifo((std::string(replays.path) + "/1-1.journal").c_str(), 0600), 0);
    EXPECT_FALSE(JournalFile_Take(replays, "1-1.journal", again));
    TempFolder elsewhere;
    // The target begins with the same header as the journal above, so it is the link that has to
    // be refused, not the content behind it.
    WriteFile(elsewhere.File("j"), std::vector<unsigned char>(header, header + sizeof header));
    fs::create_symlink(elsewhere.File("j"), std::string(replays.path) + "/2-2.journal");
    EXPECT_FALSE(JournalFile_Take(replays, "2-2.journal", again));
#endif
}

} // namespace
