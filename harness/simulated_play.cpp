/*
 * Writes a whole pad list without running a game: one held_ value is appended per frame, so the
 * list's length serves as the clock. Hold repeats the current state, and Tap adds a key to it for
 * a while, leaving keys already held down. Every choice draws from one seeded generator, so the
 * same seed and length give the same list, and an added or moved draw changes what follows.
 */
#include "harness/simulated_play.h"

#include "platform/kit.h"

#include <random>

namespace {

class Player {
public:
    explicit Player(std::uint32_t seed) : random_(seed) {}

    void Game(int frames)
    {
        Hold(Between(60, 180)); // the title screen
        Tap(Pad_Z, 4, 8);
        // Checked only between blocks, so the total lands near frames, not on it. For one minute,
        // blocks start while fewer than 3400 of 3600 pads are written.
        while (static_cast<int>(pads_.size()) < frames - 200)
            Block();
        Hold(Between(60, 120));
        Tap(Pad_Z, 4, 8); // leaves the game-over screen
        Hold(Between(60, 100));
    }

    std::vector<int> pads_;

private:
    // Both ends are included: Between(2, 10) takes a remainder by 9, 0 to 8, and adds 2.
    int Between(int low, int high) { return low + static_cast<int>(random_() % static_cast<unsigned>(high - low + 1)); }
    bool Chance(int percent) { return static_cast<int>(random_() % 100) < percent; }
    void Hold(int frames) { pads_.insert(pads_.end(), static_cast<std::size_t>(frames), held_); }
    void Tap(int key, int low, int high)
    {
        held_ |= key;
        Hold(Between(low, high));
        held_ &= ~key;
    }

    void Block()
    {
        Hold(Between(2, 10));
        if (Chance(75)) {
            // Works out at one turn 60% of the time, two 28% and three 12%.
            const int turns = Chance(60) ? 1 : Chance(70) ? 2 : 3;
            const int key = Chance(70) ? Pad_Z : Pad_X;
            for (int t = 0; t < turns; ++t) {
                Tap(key, 2, 6);
                Hold(Between(2, 6));
            }
        }
        const int cells = Between(0, 6);
        const int side = Chance(50) ? Pad_Left : Pad_Right;
        if (cells > 0 && (cells <= 3 || Chance(50))) {
            for (int k = 0; k < cells; ++k) {
                if (Chance(4))
                    held_ |= Pad_Down; // pressed in the same frame as the side key
                Tap(side, 2, 6);
                held_ &= ~Pad_Down;
                Hold(Between(2, 6));
            }
        } else if (cells > 0) {
            // For 4 cells the key stays down 26 to 34 frames.
            Tap(side, 10 + cells * 4, 18 + cells * 4); // held: the auto-repeat moves it
            Hold(Between(2, 8));
        }
        if (Chance(20)) {
            Tap(Chance(70) ? Pad_Z : Pad_X, 3, 8);
            Hold(Between(3, 8));
        }
        if (Chance(85)) {
            held_ |= Pad_Down;
            const int frames = Between(8, 32);
            if (Chance(15)) {
                Hold(frames / 2);
                Tap(Chance(50) ? Pad_Left : Pad_Right, 3, 6);
                Hold(frames / 2);
            } else {
                Hold(frames);
            }
            held_ &= ~Pad_Down;
            Hold(Between(2, 12));
        } else {
            Hold(Between(20, 80)); // lets it fall
        }
    }

    std::mt19937 random_;
    int held_ = 0;
};

} // namespace

std::vector<int> SimulatedPlay_Pads(std::uint32_t seed, int minutes)
{
    Player player(seed);
    player.Game(minutes * 60 * 60);
    return player.pads_;
}

double SimulatedPlay_ChangeRate(const std::vector<int>& pads)
{
    int changes = 0;
    // Starts from no keys, so a first pad other than 0 counts as a change.
    int previous = 0;
    for (int pad : pads) {
        changes += pad != previous;
        previous = pad;
    }
    return pads.empty() ? 0 : changes * 60.0 / static_cast<double>(pads.size());
}
