#include "platform/common/sound_synth.h"

#include <cmath>

namespace {

enum class Wave { Sine, Triangle, Square, Noise };

// One layer of a sound. Times in milliseconds from the start of the sound; the pitch sweeps
// exponentially from `from` to `to` over the held part and stays at `to` in the release.
// For noise, the pitch is the cut-off of its low-pass filter.
struct Tone {
    Wave wave;
    float at;
    float held; // from the start of the attack to the start of the release
    float from;
    float to;
    float level;
    float attack;
    float decay; // down to the sustain level, with a curve that falls fast first
    float sustain;
    float release;
    float duty = 0.5f; // square waves: the part of a period spent high
};

constexpr int MaxTones = 16;

struct Recipe {
    const char* name;
    float length; // ms; every tone ends before it
    float peak;   // the loudest sample, as a part of full scale
    Tone tones[MaxTones];
};

// The notes the tonal sounds take, all of C major.
constexpr float C3 = 130.81f, C5 = 523.25f, G5 = 783.99f, A5 = 880.00f, C6 = 1046.50f, E6 = 1318.51f,
                G6 = 1567.98f, C7 = 2093.00f, E7 = 2637.02f;

// A bell-like note: a triangle struck and left to die away; its overtone is a quieter sine an
// octave up that dies sooner.
constexpr Tone Bell(float at, float pitch, float level, float ring)
{
    return Tone{Wave::Triangle, at, 4, pitch, pitch, level, 2, ring, 0, ring};
}
constexpr Tone BellOvertone(float at, float pitch, float level, float ring)
{
    return Tone{Wave::Sine, at, 2, pitch * 2, pitch * 2, level * 0.35f, 1, ring * 0.5f, 0, ring * 0.5f};
}

constexpr Recipe Recipes[Sound_Count] = {
    // Start: four notes climbing the chord, the last one left to ring.
    {"start", 520, 0.42f,
        {Bell(0, G5, 1, 140), BellOvertone(0, G5, 1, 140), Bell(70, C6, 1, 140), BellOvertone(70, C6, 1, 140),
            Bell(140, E6, 1, 140), BellOvertone(140, E6, 1, 140), Bell(210, G6, 1, 300),
            BellOvertone(210, G6, 1, 300)}},
    // Move: a short falling tick with a breath of noise.
    {"move", 40, 0.70f,
        {{Wave::Triangle, 0, 10, 1800, 1100, 1, 0.5f, 24, 0, 26}, {Wave::Noise, 0, 2, 7000, 3000, 0.5f, 0.3f, 4, 0, 4}}},
    // Turn: a rising chirp, brighter than the move.
    {"turn", 64, 0.70f,
        {{Wave::Square, 0, 38, 900, 1500, 0.6f, 1, 34, 0.2f, 22, 0.25f},
            {Wave::Triangle, 0, 20, 1800, 2400, 0.5f, 1, 20, 0, 25}}},
    // Refused turn: a low, dull blip that sags, with a muffled knock an octave and a fifth up
    // that a small speaker still gives.
    {"refused", 96, 0.70f,
        {{Wave::Triangle, 0, 60, 220, 180, 1, 2, 60, 0.3f, 30}, {Wave::Sine, 0, 60, 110, 90, 0.5f, 2, 60, 0.3f, 30},
            {Wave::Triangle, 0, 60, 660, 540, 0.7f, 1, 60, 0.3f, 30},
            {Wave::Noise, 0, 4, 2500, 1200, 0.6f, 0.3f, 6, 0, 8}}},
    // Lock: a thud, a sine diving low under a burst of dark noise, struck with a short knock
    // and a click that a small speaker still gives.
    {"lock", 200, 0.72f,
        {{Wave::Sine, 0, 120, 160, 50, 1, 1, 140, 0, 70}, {Wave::Noise, 0, 30, 1200, 300, 0.8f, 0.5f, 30, 0, 15},
            {Wave::Triangle, 0, 90, 520, 330, 1, 0.5f, 90, 0, 60},
            {Wave::Noise, 0, 6, 6000, 2500, 1, 0.2f, 8, 0, 10}}},
    // Rows: the chord climbs one more note for every row.
    {"rows1", 300, 0.48f,
        {Bell(0, C6, 1, 160), BellOvertone(0, C6, 1, 160), Bell(60, E6, 1, 220), BellOvertone(60, E6, 1, 220)}},
    {"rows2", 360, 0.52f,
        {Bell(0, C6, 1, 160), BellOvertone(0, C6, 1, 160), Bell(55, E6, 1, 160), BellOvertone(55, E6, 1, 160),
            Bell(110, G6, 1, 230), BellOvertone(110, G6, 1, 230)}},
    {"rows3", 420, 0.52f,
        {Bell(0, C6, 1, 160), BellOvertone(0, C6, 1, 160), Bell(55, E6, 1, 160), BellOvertone(55, E6, 1, 160),
            Bell(110, G6, 1, 160), BellOvertone(110, G6, 1, 160), Bell(165, C7, 0.9f, 240),
            BellOvertone(165, C7, 0.9f, 240)}},
    // Four rows: the run up to E7, then the whole chord rings out with a shimmer.
    {"rows4", 960, 0.72f,
        {Bell(0, C6, 1, 120), Bell(45, E6, 1, 120), Bell(90, G6, 1, 120), Bell(135, C7, 0.9f, 120),
            Bell(180, E7, 0.8f, 150), Bell(240, C6, 1, 700), Bell(240, E6, 0.9f, 700), Bell(240, G6, 0.8f, 700),
            Bell(240, C7, 0.7f, 700), BellOvertone(240, C6, 1, 700), BellOvertone(240, G6, 1, 700),
            {Wave::Square, 240, 300, C7 * 1.003f, C7 * 1.003f, 0.12f, 20, 300, 0.3f, 400, 0.125f},
            // A held chord swelling under the bells as they fade, so that it rings out fuller
            // than any other sound.
            {Wave::Triangle, 240, 440, C6, C6, 0.5f, 90, 300, 0.8f, 240},
            {Wave::Triangle, 240, 440, G6, G6, 0.4f, 90, 300, 0.8f, 240}}},
    // Game over: one tone falling two octaves, with a softer one an octave under it.
    {"gameover", 1060, 0.40f,
        {{Wave::Triangle, 0, 850, C5, C3, 1, 5, 200, 0.7f, 200},
            {Wave::Square, 0, 850, C5 / 2, C3 / 2, 0.18f, 5, 200, 0.7f, 200, 0.5f}}},
    // Result: a small cadence that settles on the home note.
    {"result", 680, 0.45f,
        {Bell(0, C6, 1, 150), BellOvertone(0, C6, 1, 150), Bell(100, G5, 1, 150), BellOvertone(100, G5, 1, 150),
            Bell(200, A5, 1, 150), BellOvertone(200, A5, 1, 150), Bell(300, C6, 1, 370), Bell(300, E6, 0.8f, 370),
            BellOvertone(300, C6, 1, 370)}},
};

constexpr int Samples(float ms)
{
    return static_cast<int>(ms * SoundSynth_Rate / 1000);
}

constexpr int MaxSoundSamples = Samples(1200);

constexpr bool BankFits()
{
    int total = 0;
    for (const Recipe& recipe : Recipes) {
        if (Samples(recipe.length) > MaxSoundSamples)
            return false;
        total += Samples(recipe.length);
    }
    return total <= SoundSynth_BankSamples;
}
static_assert(BankFits(), "a sound is longer than the scratch buffer, or the sounds no longer fit the bank");

float scratch[MaxSoundSamples];

constexpr float TwoPi = 6.2831853f;

// The part of a period past which a square's edge is smoothed, so it does not alias.
float PolyBlep(float phase, float step)
{
    if (phase < step) {
        const float t = phase / step;
        return t + t - t * t - 1;
    }
    if (phase > 1 - step) {
        const float t = (phase - 1) / step;
        return t * t + t + t + 1;
    }
    return 0;
}

// The envelope's level `ms` after the tone began, before its release.
float Held(const Tone& tone, float ms)
{
    if (ms < tone.attack)
        return ms / tone.attack;
    const float x = (ms - tone.attack) / tone.decay;
    return x < 1 ? tone.sustain + (1 - tone.sustain) * (1 - x) * (1 - x) : tone.sustain;
}

// A sine period in a table, read with linear interpolation: the synthesiser's sines cost a
// table look-up, not a call of std::sin.
constexpr int SineSteps = 1024;
float sineTable[SineSteps + 1];

void FillSineTable()
{
    for (int i = 0; i <= SineSteps; ++i)
        sineTable[i] = static_cast<float>(std::sin(TwoPi * i / SineSteps));
}

float Sine(float phase)
{
    const float at = phase * SineSteps;
    const int i = static_cast<int>(at);
    return sineTable[i] + (sineTable[i + 1] - sineTable[i]) * (at - i);
}

void AddTone(const Tone& tone, float* out, int length, std::uint32_t& noise)
{
    const int first = Samples(tone.at);
    const int sweep = Samples(tone.held);
    const int attack = Samples(tone.attack);
    const int count = Samples(tone.held + tone.release);
    // The pitch sweeps by the same ratio every sample.
    const double ratio = sweep > 0 ? std::pow(static_cast<double>(tone.to) / tone.from, 1.0 / sweep) : 1;
    const float releaseFrom = Held(tone, tone.held);
    const float attackPerSample = attack > 0 ? 1.0f / attack : 1;
    const float decayPerSample = 1000.0f / SoundSynth_Rate / tone.decay;
    const float releasePerSample = 1000.0f / SoundSynth_Rate / tone.release;
    double step = static_cast<double>(tone.from) / SoundSynth_Rate; // a period's part a sample
    float phase = 0;
    float filtered = 0;
    for (int i = 0; i < count && first + i < length; ++i) {
        if (i > 0 && i <= sweep)
            step *= ratio;
        const float dt = static_cast<float>(step);
        float value = 0;
        switch (tone.wave) {
        case Wave::Sine:
            value = Sine(phase);
            break;
        case Wave::Triangle:
            value = 1 - 4 * std::fabs(phase - 0.5f);
            break;
        case Wave::Square: {
            float falling = phase + 1 - tone.duty;
            if (falling >= 1)
                falling -= 1;
            // Less the wave's mean, so a narrow pulse does not push the speaker aside.
            value = (phase < tone.duty ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(falling, dt)
                - (2 * tone.duty - 1);
            break;
        }
        case Wave::Noise:
            noise = noise * 1664525u + 1013904223u;
            // A one-pole low-pass with its cut-off at the tone's pitch.
            filtered += TwoPi * dt / (1 + TwoPi * dt) * ((static_cast<float>(noise >> 8) / 8388608.0f - 1) - filtered);
            value = filtered;
            break;
        }
        float envelope;
        if (i < attack) {
            envelope = i * attackPerSample;
        } else if (i < sweep) {
            const float x = (i - attack) * decayPerSample;
            envelope = x < 1 ? tone.sustain + (1 - tone.sustain) * (1 - x) * (1 - x) : tone.sustain;
        } else {
            const float x = (i - sweep) * releasePerSample;
            envelope = releaseFrom * (1 - x) * (1 - x);
        }
        out[first + i] += tone.level * envelope * value;
        phase += dt;
        if (phase >= 1)
            phase -= 1;
    }
}

// One sound into `out`, scaled to its peak; returns its length.
int Render(const Recipe& recipe, std::int16_t* out)
{
    const int length = Samples(recipe.length);
    for (int i = 0; i < length; ++i)
        scratch[i] = 0;
    std::uint32_t noise = 0x4b454c4d;
    for (const Tone& tone : recipe.tones)
        if (tone.level > 0)
            AddTone(tone, scratch, length, noise);
    float loudest = 0;
    for (int i = 0; i < length; ++i)
        loudest = std::fmax(loudest, std::fabs(scratch[i]));
    const float gain = loudest > 0 ? recipe.peak * 32767 / loudest : 0;
    for (int i = 0; i < length; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(scratch[i] * gain));
    return length;
}

} // namespace

void SoundSynth_Render(SoundBank& bank)
{
    FillSineTable();
    int next = 0;
    for (int k = 0; k < Sound_Count; ++k) {
        bank.start[k] = next;
        bank.length[k] = Render(Recipes[k], bank.samples + next);
        next += bank.length[k];
    }
}

const char* SoundSynth_Name(int sound)
{
    return sound >= 0 && sound < Sound_Count ? Recipes[sound].name : "?";
}
