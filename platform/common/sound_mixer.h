// The game's sound in two halves: the director, which decides, and a player, which carries
// out what it decided.
//
// The director runs on the game thread. It is asked for a cue (Kit_PlaySound), told of
// mute, standing still and the volume, and advanced a frame at a time; it answers with
// orders: start this clip on that voice at this gain, fade a voice, ramp the master level.
// Which voice a cue takes, what it replaces, its gain and every fade are decided here, once,
// for every kit: the desktop's player (below, in SDL's audio callback) and the page's
// (platform/web/sound.js, with Web Audio's own nodes) only carry the orders out, and then
// shape the sum with the same master stage (SoundMixer_Shape).
//
// The desktop's orders go from the game thread to the callback through a single-producer,
// single-consumer ring of atomics: neither side waits for the other, locks or allocates.
// The callback takes the orders at the start of every buffer it fills and carries them out
// from that buffer's first sample, so a cue asked for in a frame starts with the next
// buffer the device takes.
#pragma once

#include "platform/common/sound_synth.h"

#include <atomic>
#include <cstdint>

// A sound ready to play: mono 16-bit samples that outlive the mixer's use of them.
struct SoundClip {
    const std::int16_t* samples;
    int length;
};

constexpr int SoundMixer_Rate = 48000;
constexpr int SoundMixer_Voices = 8;
constexpr int SoundMixer_MaxClips = 16;
// The director's clock: one frame of the game, at 60 frames a second.
constexpr int SoundMixer_FrameSamples = SoundMixer_Rate / 60;
// A voice that gives way to another fades out over this long (3 ms): short enough that the
// new cue's attack is not blurred, long enough that the cut does not click.
constexpr int SoundMixer_ReplaceFade = SoundMixer_Rate * 3 / 1000;
// Mute, unmute and the game standing still or going on fade the master over 20 ms.
constexpr int SoundMixer_MuteFade = SoundMixer_Rate * 20 / 1000;
// A cue that ducks another fades it out over 30 ms.
constexpr int SoundMixer_DuckFade = SoundMixer_Rate * 30 / 1000;
// The master stage's soft clip: the sum passes unchanged below the knee and bends smoothly
// towards the ceiling above it, so no sum reaches full scale. No sound alone reaches the
// knee: the stage only works when loud sounds meet. The ceiling is 1.6 dB under full scale
// and leaves room for the peaks between samples.
constexpr float SoundMixer_Knee = 0.72f;    // -2.9 dBFS: over every sound's own peak
constexpr float SoundMixer_Ceiling = 0.83f; // -1.6 dBFS
// The volume steps the player chooses from: 0 (silent, but not muted) to this.
constexpr int SoundMixer_VolumeSteps = 10;
// Orders one decision can give (a start, what it replaces and ducks).
constexpr int SoundMixer_MaxOrders = 4;

enum class SoundOrderKind : int { Start = 0, Fade = 1, Master = 2 };

// One order. Start: `clip` on `voice` at `gain`; what the voice still plays fades out over
// `fade` samples meanwhile. Fade: the voice's gain moves to `gain` over `fade` samples, and
// a voice faded to 0 is over. Master: the master level moves to `gain` over `fade`; at 0
// every voice is over once the fade has run.
struct SoundOrder {
    SoundOrderKind kind;
    int voice;
    int clip;
    float gain;
    int fade;
};

struct SoundOrders {
    SoundOrder order[SoundMixer_MaxOrders];
    int count;
};

// What the director does with a cue. `restart`: a cue that comes again while its last voice
// sounds takes that voice (faded out under the new start) instead of a voice of its own;
// otherwise every start has a voice of its own and rings on over the others. Within `gap`
// samples of its last start a cue is dropped: the one that sounded stands for it.
// `ducks`: a clip whose voices fade out when this cue starts (-1: none).
struct SoundRule {
    bool restart;
    int gap;
    float gain;
    int ducks;
};

struct SoundDirectorVoice {
    int clip;             // -1: idle
    std::int64_t startAt; // on the director's clock, in samples
    std::int64_t endAt;
    std::uint64_t order;  // which start this was: the oldest voice is stolen first
};

struct SoundDirector {
    int clipCount;
    int length[SoundMixer_MaxClips];
    SoundRule rule[SoundMixer_MaxClips];
    SoundDirectorVoice voices[SoundMixer_Voices];
    std::int64_t now; // samples, advanced a frame at a time
    std::int64_t lastStart[SoundMixer_MaxClips];
    std::uint64_t starts;
    bool muted;
    bool still;
    int volume; // 0 .. SoundMixer_VolumeSteps
};

// What the director is asked, one number each, as the page's log and kelmo-sounds --decide
// write it: a clip's number (0 and up) asks for that cue; below 0 the master's inputs; the
// volume v is SoundEvent_Volume - v.
enum SoundEvent : int {
    SoundEvent_Mute = -1,
    SoundEvent_Unmute = -2,
    SoundEvent_Still = -3,
    SoundEvent_GoOn = -4,
    SoundEvent_Volume = -100,
};

// Forgets everything and takes the clips' lengths (up to SoundMixer_MaxClips), each with
// the plain rule (its own voice, gain 1); the sound starts unmuted at full volume.
void SoundMixer_DirectorStart(SoundDirector& director, const int* lengths, int count);
// The game's own rules for its cues (sound_synth.h's Sound_ numbers).
void SoundMixer_GameRules(SoundDirector& director);
// Both: the director for the game's bank, with the game's rules.
void SoundMixer_DirectGame(SoundDirector& director, const SoundBank& bank);
// One frame of the game went by.
void SoundMixer_Tick(SoundDirector& director);
// Asks for clip `clip`: false (and no order) when it is dropped: muted, standing still, no
// such clip, or held back by its rule.
bool SoundMixer_Cue(SoundDirector& director, int clip, SoundOrders& out);
// The master's level follows these; each gives the Master order, or none when nothing
// changes. Muted or still, the voices are over once the fade has run.
void SoundMixer_SetMuted(SoundDirector& director, bool muted, SoundOrders& out);
void SoundMixer_SetStill(SoundDirector& director, bool still, SoundOrders& out);
void SoundMixer_SetVolume(SoundDirector& director, int volume, SoundOrders& out);
// Any of the above by its event's number: false when nothing is ordered.
bool SoundMixer_Ask(SoundDirector& director, int event, SoundOrders& out);
// The master's level for the director's state: the volume's, 0 muted or still.
float SoundMixer_MasterLevel(const SoundDirector& director);
// The volume step as a gain: even steps of loudness (2 dB) down from full, 0 at step 0.
float SoundMixer_VolumeGain(int volume);

// The master stage's shape for a sum `x` (1 is full scale): odd, unchanged up to the knee,
// never past the ceiling.
float SoundMixer_Shape(float x);
// The shape as a table for a wave shaper that reads it over [-span, span]:
// out[i] = Shape(span * (2 i / (count - 1) - 1)).
constexpr float SoundMixer_ShapeSpan = 4.0f;
void SoundMixer_ShapeTable(float* out, int count);

// The desktop's player.
// Orders that fit between two buffers; a power of two.
constexpr unsigned SoundMixer_QueueSize = 64;

// A gain on its way to `target`, `step` a sample for `left` samples more.
struct SoundRamp {
    float value;
    float target;
    float step;
    int left;
};

struct SoundVoice {
    int clip; // -1: idle
    int position;
    SoundRamp gain;
    // What the voice played before it was given to a new start, fading out.
    int tailClip;
    int tailPosition;
    float tailGain;
    float tailStep;
};

struct SoundMixer {
    SoundClip clips[SoundMixer_MaxClips];
    int clipCount;

    // Game thread to callback.
    SoundOrder queue[SoundMixer_QueueSize];
    std::atomic<unsigned> queued; // orders written; only the game thread writes it
    std::atomic<unsigned> taken;  // orders read; only the callback writes it

    // The callback's own.
    SoundVoice voices[SoundMixer_Voices];
    SoundRamp master;

    // What the callback has done, for those who measure it.
    std::atomic<std::uint64_t> samplesOut; // samples given so far
    std::atomic<std::uint64_t> starts;     // sounds started so far
    std::atomic<std::uint64_t> lastStart;  // where the last sound started, counted as samplesOut
};

// Forgets everything and takes the clips (up to SoundMixer_MaxClips), master at `level`.
// Call it while no callback runs.
void SoundMixer_Start(SoundMixer& mixer, const SoundClip* clips, int count, float level = 1);
// The same with the game's bank, every sound a clip.
void SoundMixer_StartBank(SoundMixer& mixer, const SoundBank& bank, float level = 1);
// Game thread: hands the orders on. False when one is dropped: the ring full (the callback
// has not run for a long while).
bool SoundMixer_Send(SoundMixer& mixer, const SoundOrders& orders);
// Audio callback: the next `count` samples of the mix.
void SoundMixer_Fill(SoundMixer& mixer, std::int16_t* out, int count);
