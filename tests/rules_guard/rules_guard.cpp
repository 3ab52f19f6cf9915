// The rules guard: plays the soak's games (tests/support/soak_play.h), folds the state hash
// of every frame and a draw of the random source after each game into one digest, and
// compares it with the digest pinned to this build's rules version. A replay holds only a
// seed and pad states, so any change that alters a frame of any game must raise the
// version, or old replays would play into other games.
//
// A plain program, so that tests/rules_guard/guard_bites.cmake can build it from a copy of the
// sources in one compiler call. Exit 0 when the digest is the pinned one, 1 when not.
#include "main/rules_version.h"
#include "main/state_hash.h"
#include "model/blocks_game.h"
#include "platform/kit.h"
#include "tests/support/soak_play.h"

#include <cinttypes>
#include <cstdio>

namespace {

struct Pin {
    int rules;
    std::uint64_t digest;
};

// One line a version, oldest first; a new version adds its line below.
const Pin Pins[] = {
    {1, 0x908d0111b2ac610cu},
};

std::uint64_t Fold(std::uint64_t digest, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        digest = (digest ^ (value >> (8 * i) & 0xFF)) * 0x100000001b3u;
    return digest;
}

} // namespace

int main()
{
    std::uint64_t digest = 0xcbf29ce484222325u;
    long frames = 0;
    int games = 0;
    static BlocksGame game;
    for (const SoakGame& soak : SoakPlay_FixedGames()) {
        SoakPlay_Game(soak, game, [&](int) {
            digest = Fold(digest, StateHash_Compute(game));
            ++frames;
            return true;
        });
        // The source's next draw: the game's draws must neither change nor change in number.
        digest = Fold(digest, static_cast<std::uint64_t>(Kit_Random(0x7fffffff)));
        ++games;
    }
    std::printf("rules guard: %d games, %ld frames, digest 0x%016" PRIx64 " under rules %d\n", games, frames, digest,
                Rules_Version);

    const Pin* pinned = nullptr;
    const Pin* before = nullptr;
    for (const Pin& pin : Pins) {
        if (pin.rules == Rules_Version)
            pinned = &pin;
        else if (pin.rules < Rules_Version)
            before = &pin;
    }
    if (pinned == nullptr) {
        std::printf("rules guard: rules %d has no digest pinned: add {%d, 0x%016" PRIx64 "u} to Pins in "
                    "tests/rules_guard/rules_guard.cpp\n", Rules_Version, Rules_Version, digest);
        return 1;
    }
    if (pinned->digest != digest) {
        std::printf("rules guard: the games changed, but the rules version did not: rules %d pins 0x%016" PRIx64
                    ".\n  A change that alters any frame of any game must raise Rules_Version in "
                    "main/rules_version.h and pin the new digest in tests/rules_guard/rules_guard.cpp; replays made "
                    "under the old rules are then refused rather than played into other games. If no frame "
                    "was meant to change, the change is a fault: the golden traces (tests/traces) show where "
                    "games part.\n", Rules_Version, pinned->digest);
        return 1;
    }
    if (before != nullptr && before->digest == digest) {
        std::printf("rules guard: rules %d plays every game as rules %d did: a new version needs a change of play, "
                    "or replays of rules %d are refused for nothing\n", Rules_Version, before->rules, before->rules);
        return 1;
    }
    std::printf("rules guard: the digest is the one pinned to rules %d\n", Rules_Version);
    return 0;
}
