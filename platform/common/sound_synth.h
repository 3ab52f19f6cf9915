// The game's sounds, made by a small synthesiser when the kit starts: no files to read.
//
// Each sound is a few tones laid over each other. A tone is a wave (sine, triangle, square
// or filtered noise) whose pitch sweeps from one frequency to another, shaped by an
// attack-decay-sustain-release envelope. The tonal sounds share one scale (C major) and one
// kind of bell-like note, so they sound like one family.
#pragma once

#include "platform/kit.h"

#include <cstdint>

constexpr int SoundSynth_Rate = 48000;
// Room for all the sounds one after another (4.7 s of them).
constexpr int SoundSynth_BankSamples = 4700 * SoundSynth_Rate / 1000;

// Every sound, mono 16-bit at SoundSynth_Rate: sound k is length[k] samples from start[k].
struct SoundBank {
    std::int16_t samples[SoundSynth_BankSamples];
    int start[Sound_Count];
    int length[Sound_Count];
};

// Renders every sound into the bank. The same every time; allocates nothing.
void SoundSynth_Render(SoundBank& bank);
// A short name for the sound ("move", "rows4"), as its WAV file is called; "?" for no sound.
const char* SoundSynth_Name(int sound);
