// The soak's bot (tests/support/soak_play.h) on its own, for a caller that plays the game through a kit
// of its own: a simple player that clears rows. For each block it picks the landing spot
// that leaves the flattest stack, then turns, moves and drops towards it, one fresh press
// at a time. Now and then it presses something at random.
#pragma once

#include <cstdint>
#include <random>

struct BlocksGame;

class SoakBot {
public:
    SoakBot(std::uint32_t seed, int noisePercent) : random_(seed), noise_(noisePercent) {}
    // The pad for the frame after the game's last one, one call a frame of the game scene.
    int Next(const BlocksGame& g);

private:
    void Plan(const BlocksGame& g);

    std::mt19937 random_;
    int noise_;
    bool planned_ = false;
    bool released_ = true;
    int rotation_ = 0;
    int column_ = 4;
};
