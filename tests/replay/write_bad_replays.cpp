// Writes the bad replays of bad_replays.cpp, made from the fixture clears.kelr, as files for
// kelmo-replay's tests (replay_file_errors.cmake), and beside them replays whose header lies
// about how the game ends. Each NAME.kelr has NAME.exit, the exit code kelmo-replay --verify
// must give, and NAME.message, the start of what it must say after "kelmo-replay: FILE: ".
//
//   kelmo_write_bad_replays clears.kelr FOLDER
#include "main/rules_version.h"
#include "tests/replay/bad_replays.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool WriteFile(const std::string& path, const void* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // fwrite may not be handed the null data of an empty case, even for no bytes.
    bool ok = file != nullptr && (size == 0 || std::fwrite(data, 1, size, file) == size);
    if (file != nullptr && std::fclose(file) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "kelmo_write_bad_replays: cannot write %s\n", path.c_str());
    return ok;
}

bool WriteCase(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes, int exit,
               const std::string& message)
{
    const std::string base = folder + "/" + name;
    const std::string code = std::to_string(exit);
    return WriteFile(base + ".kelr", bytes.data(), bytes.size()) && WriteFile(base + ".exit", code.data(), code.size())
        && WriteFile(base + ".message", message.data(), message.size());
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelmo_write_bad_replays clears.kelr FOLDER\n");
        return 2;
    }
    std::vector<std::uint8_t> good(1000);
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "kelmo_write_bad_replays: cannot open %s\n", argv[1]);
        return 2;
    }
    good.resize(std::fread(good.data(), 1, good.size(), file));
    std::fclose(file);
    const std::string folder = argv[2];
    bool ok = true;
    for (const BadReplay& bad : BadReplays_Make(good, Rules_Version))
        ok = ok && WriteCase(folder, bad.name, bad.bytes, 2, bad.message);

    // The fixture's game (tests/traces/clears.pads): 200 points at frame 695, 300 at frame
    // 852, 876 frames in all.
    struct Lie {
        const char* name;
        int offset, size;
        std::uint64_t value;
        const char* message;
    };
    const Lie lies[] = {
        {"lie_higher_score", 20, 4, 400, "the score ends at 300, set at frame 852; the header says 400"},
        {"lie_lower_score", 20, 4, 250, "the score differs from frame 852 on, where it passes the header's 250 (it "
                                        "ends at 300)"},
        {"lie_lowest_score", 20, 4, 100, "the score differs from frame 695 on, where it passes the header's 100"},
        {"lie_hash", 24, 8, 0x25adf59714f2ec1cu, "frame count and score match, but the final hash differs"},
        // Played as if the tiles had failed to load: the title is never left.
        {"lie_missing_tiles", 5, 1, 0x2, "the score ends at 0 and never changed; the header says 300"},
    };
    for (const Lie& lie : lies) {
        std::vector<std::uint8_t> bytes = good;
        BadReplays_SetField(bytes, lie.offset, lie.size, lie.value);
        ok = ok && WriteCase(folder, lie.name, bytes, 3, lie.message);
    }
    return ok ? 0 : 1;
}
