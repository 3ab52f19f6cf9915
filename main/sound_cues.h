// The game's sounds, worked out from what a frame changed. The rules know nothing of sound:
// the frame body takes the signals before and after its work and plays what they tell.
#pragma once

struct BlocksGame;

// What the sounds are read from: parts of the record and the scene.
struct SoundSignals {
    int scene;
    int column;      // BlocksPosition_X
    int rotation;    // BlocksRotation
    bool rotateHeld; // Flag_RotateHeld
    bool paused;     // Flag_Pause
    int pauseCount;  // Count_Pause
    bool gameOver;   // Flag_GameOver
    int score;
};

SoundSignals SoundCues_Take(const BlocksGame& game);
// Plays the sounds of a frame that took the signals from `before` to `after`.
void SoundCues_Play(const SoundSignals& before, const SoundSignals& after);
