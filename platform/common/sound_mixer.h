// The sound mixer: a few voices that play clips over each other, asked for by the game
// thread and mixed by the audio callback.
//
// A request goes from the game thread to the callback through a single-producer,
// single-consumer ring of atomics: neither side waits for the other, locks or allocates.
// The callback takes the requests at the start of every buffer it fills and starts their
// sounds at that buffer's first sample, so a sound asked for in a frame starts with the next
// buffer the device takes. Muted, or while the game stands still, the mixer gives silence
// and forgets what was playing: nothing rings on.
#pragma once

#include <atomic>
#include <cstdint>

// A sound ready to play: mono 16-bit samples that outlive the mixer's use of them.
struct SoundClip {
    const std::int16_t* samples;
    int length;
};

constexpr int SoundMixer_Voices = 8;
constexpr int SoundMixer_MaxClips = 16;
// Requests that fit between two buffers; a power of two.
constexpr unsigned SoundMixer_QueueSize = 32;

struct SoundVoice {
    int clip;            // -1: idle
    int position;        // the next sample of the clip
    std::uint64_t order; // which start this was: the oldest voice is stolen first
};

struct SoundMixer {
    SoundClip clips[SoundMixer_MaxClips];
    int clipCount;

    // Game thread to callback.
    int queue[SoundMixer_QueueSize];
    std::atomic<unsigned> queued; // requests written; only the game thread writes it
    std::atomic<unsigned> taken;  // requests read; only the callback writes it
    std::atomic<bool> muted;
    std::atomic<bool> still;

    // The callback's own.
    SoundVoice voices[SoundMixer_Voices];

    // What the callback has done, for those who measure it.
    std::atomic<std::uint64_t> samplesOut; // samples given so far
    std::atomic<std::uint64_t> starts;     // sounds started so far
    std::atomic<std::uint64_t> lastStart;  // where the last sound started, counted as samplesOut
};

// Forgets everything and takes the clips (up to SoundMixer_MaxClips). Call it while no
// callback runs.
void SoundMixer_Start(SoundMixer& mixer, const SoundClip* clips, int count);

// Game thread: asks for clip `clip` to be played. False when dropped: muted, standing still,
// no such clip, or the ring full (the callback has not run for a long while).
bool SoundMixer_Play(SoundMixer& mixer, int clip);
// Any thread.
void SoundMixer_SetMuted(SoundMixer& mixer, bool muted);
bool SoundMixer_Muted(const SoundMixer& mixer);
// The game stands still (no focus, minimised, a hidden tab): silence until it goes on.
void SoundMixer_SetStill(SoundMixer& mixer, bool still);

// Audio callback: the next `count` samples of the mix.
void SoundMixer_Fill(SoundMixer& mixer, std::int16_t* out, int count);
