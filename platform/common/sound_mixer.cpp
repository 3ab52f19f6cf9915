/*
 * Turns requests for sounds into orders and mixes the ordered clips into 16-bit samples. The
 * director half works on its own picture of the voices, timed by SoundMixer_Tick, and never asks
 * the player what still sounds. Its orders reach the player through SoundMixer_Send, and
 * SoundMixer_Fill carries them out before it mixes a buffer in pieces. Both halves need their
 * start function first, with the same clip numbering, because an order names a clip and a voice by
 * index alone.
 */
#include "platform/common/sound_mixer.h"

#include "platform/kit.h"

#include <cmath>

namespace {

// The callback mixes in pieces of this many samples on its stack.
constexpr int Piece = 256;

constexpr int Ms(int ms)
{
    return SoundMixer_Rate * ms / 1000;
}

void Add(SoundOrders& out, SoundOrderKind kind, int voice, int clip, float gain, int fade)
{
    if (out.count < SoundMixer_MaxOrders)
        out.order[out.count++] = SoundOrder{kind, voice, clip, gain, fade};
}

// Goes by the director's clock alone; a voice whose end equals `now` already counts as free.
bool Sounding(const SoundDirector& director, const SoundDirectorVoice& voice)
{
    return voice.clip >= 0 && voice.endAt > director.now;
}

// The voice a start of `clip` takes: under its restart rule its own last voice if that still
// sounds, else an idle one, else the one that started first.
int VoiceFor(const SoundDirector& director, int clip)
{
    if (director.rule[clip].restart) {
        for (int v = 0; v < SoundMixer_Voices; ++v)
            if (director.voices[v].clip == clip && Sounding(director, director.voices[v]))
                return v;
    }
    int chosen = 0;
    for (int v = 0; v < SoundMixer_Voices; ++v) {
        if (!Sounding(director, director.voices[v]))
            return v;
        if (director.voices[v].order < director.voices[chosen].order)
            chosen = v;
    }
    return chosen;
}

void ForgetVoices(SoundDirector& director)
{
    for (SoundDirectorVoice& voice : director.voices)
        voice.clip = -1;
}

// Orders a fade only if the change altered the level: muting a game that already stands still goes
// from 0 to 0 and orders nothing. At 0 the voices are forgotten here too, because the player stops
// them all once its fade has run.
void MasterOrder(SoundDirector& director, float before, SoundOrders& out)
{
    const float after = SoundMixer_MasterLevel(director);
    if (after == before)
        return;
    Add(out, SoundOrderKind::Master, -1, -1, after, SoundMixer_MuteFade);
    if (after == 0)
        ForgetVoices(director);
}

} // namespace

void SoundMixer_DirectorStart(SoundDirector& director, const int* lengths, int count)
{
    director.clipCount = count < SoundMixer_MaxClips ? count : SoundMixer_MaxClips;
    for (int k = 0; k < SoundMixer_MaxClips; ++k) {
        director.length[k] = k < director.clipCount ? lengths[k] : 0;
        director.rule[k] = SoundRule{false, 0, 1, -1};
        // So far back that the first cue passes a gap of any int size.
        director.lastStart[k] = -(std::int64_t{1} << 40);
    }
    ForgetVoices(director);
    for (SoundDirectorVoice& voice : director.voices)
        voice = SoundDirectorVoice{-1, 0, 0, 0};
    director.now = 0;
    director.starts = 0;
    director.muted = false;
    director.still = false;
    director.volume = SoundMixer_VolumeSteps;
}

void SoundMixer_GameRules(SoundDirector& director)
{
    if (director.clipCount < Sound_Count)
        return;
    // A held Left or Right moves the block every frame after its delay; a tick each frame
    // would run together into a 60 Hz buzz. At most one tick in 50 ms (20 a second, every
    // third frame) is still heard as ticks, one for each step the eye follows, and each tick
    // (40 ms) has ended before the next.
    director.rule[Sound_Move] = SoundRule{true, Ms(50), 1, -1};
    // A new turn is news: it cuts the last chirp short.
    director.rule[Sound_Turn] = SoundRule{true, 0, 1, -1};
    // Turns pressed against the wall again and again: one blip stands for all those within
    // 100 ms, so they never stack into a drone.
    director.rule[Sound_TurnRefused] = SoundRule{true, Ms(100), 1, -1};
    director.rule[Sound_Lock] = SoundRule{true, 0, 1, -1};
    // The result's cadence does not sound over the end of the game-over fall.
    director.rule[Sound_Result] = SoundRule{false, 0, 1, Sound_GameOver};
}

void SoundMixer_DirectGame(SoundDirector& director, const SoundBank& bank)
{
    // Has to come first, as it sets every rule back to the plain one.
    SoundMixer_DirectorStart(director, bank.length, Sound_Count);
    SoundMixer_GameRules(director);
}

void SoundMixer_Tick(SoundDirector& director)
{
    // 800 samples a frame; without these ticks no voice would end and no gap run out.
    director.now += SoundMixer_FrameSamples;
}

bool SoundMixer_Cue(SoundDirector& director, int clip, SoundOrders& out)
{
    out.count = 0;
    if (clip < 0 || clip >= director.clipCount || director.muted || director.still)
        return false;
    const SoundRule& rule = director.rule[clip];
    const int v = VoiceFor(director, clip);
    SoundDirectorVoice& voice = director.voices[v];
    // With a gap of 2400 and 800 samples a tick, cues one and two frames after a start are dropped
    // and the third passes. Only accepted cues move lastStart, so dropped ones do not lengthen the
    // wait.
    if (director.now - director.lastStart[clip] < rule.gap)
        return false;
    if (rule.ducks >= 0) {
        for (int d = 0; d < SoundMixer_Voices; ++d) {
            SoundDirectorVoice& ducked = director.voices[d];
            if (d != v && ducked.clip == rule.ducks && Sounding(director, ducked)) {
                Add(out, SoundOrderKind::Fade, d, -1, 0, SoundMixer_DuckFade);
                // Free for the next cue at once, though the player is still fading it; a start
                // there turns the rest into a tail.
                ducked.clip = -1;
            }
        }
    }
    Add(out, SoundOrderKind::Start, v, clip, rule.gain, SoundMixer_ReplaceFade);
    voice = SoundDirectorVoice{clip, director.now, director.now + director.length[clip], director.starts++};
    director.lastStart[clip] = director.now;
    return true;
}

void SoundMixer_SetMuted(SoundDirector& director, bool muted, SoundOrders& out)
{
    out.count = 0;
    const float before = SoundMixer_MasterLevel(director);
    director.muted = muted;
    MasterOrder(director, before, out);
}

void SoundMixer_SetStill(SoundDirector& director, bool still, SoundOrders& out)
{
    out.count = 0;
    const float before = SoundMixer_MasterLevel(director);
    director.still = still;
    MasterOrder(director, before, out);
}

void SoundMixer_SetVolume(SoundDirector& director, int volume, SoundOrders& out)
{
    out.count = 0;
    const float before = SoundMixer_MasterLevel(director);
    director.volume = volume < 0 ? 0 : volume > SoundMixer_VolumeSteps ? SoundMixer_VolumeSteps : volume;
    MasterOrder(director, before, out);
}

bool SoundMixer_Ask(SoundDirector& director, int event, SoundOrders& out)
{
    out.count = 0;
    if (event >= 0)
        return SoundMixer_Cue(director, event, out);
    // Volume steps occupy -100 down to -110: -107 gives -100 - -107 = step 7. A negative number
    // outside the known ones orders nothing.
    if (event == SoundEvent_Mute || event == SoundEvent_Unmute)
        SoundMixer_SetMuted(director, event == SoundEvent_Mute, out);
    else if (event == SoundEvent_Still || event == SoundEvent_GoOn)
        SoundMixer_SetStill(director, event == SoundEvent_Still, out);
    else if (event <= SoundEvent_Volume && event >= SoundEvent_Volume - SoundMixer_VolumeSteps)
        SoundMixer_SetVolume(director, SoundEvent_Volume - event, out);
    return out.count > 0;
}

float SoundMixer_MasterLevel(const SoundDirector& director)
{
    return director.muted || director.still ? 0 : SoundMixer_VolumeGain(director.volume);
}

float SoundMixer_VolumeGain(int volume)
{
    if (volume <= 0)
        return 0;
    if (volume >= SoundMixer_VolumeSteps)
        return 1;
    // Each step below 10 takes off 2 dB: step 5 is -10 dB, a gain of about 0.316. Step 0 is cut to
    // an exact 0 above, which MasterOrder tests for; the formula would give 0.1.
    return static_cast<float>(std::pow(10.0, -2.0 * (SoundMixer_VolumeSteps - volume) / 20));
}

float SoundMixer_Shape(float x)
{
    const float a = std::fabs(x);
    if (a <= SoundMixer_Knee)
        return x;
    const float room = SoundMixer_Ceiling - SoundMixer_Knee;
    // tanh has slope 1 at 0, so the curve leaves the knee without a corner. For x = 1 it gives
    // 0.72 + 0.11 * tanh(2.55), about 0.829.
    const float y = SoundMixer_Knee + room * std::tanh((a - SoundMixer_Knee) / room);
    return x < 0 ? -y : y;
}

void SoundMixer_ShapeTable(float* out, int count)
{
    // Needs a count of at least 2, as count - 1 divides; 3 entries sample -4, 0 and 4.
    for (int i = 0; i < count; ++i)
        out[i] = SoundMixer_Shape(SoundMixer_ShapeSpan * (2.0f * static_cast<float>(i) / static_cast<float>(count - 1) - 1));
}

// The desktop's player.
namespace {

void StopAll(SoundMixer& mixer)
{
    for (SoundVoice& voice : mixer.voices) {
        voice.clip = -1;
        voice.tailClip = -1;
    }
}

// Starts from the present value, so a ramp that interrupts another makes no jump; zero samples set
// the target at once.
void RampTo(SoundRamp& ramp, float to, int samples)
{
    ramp.target = to;
    ramp.left = samples > 0 ? samples : 0;
    ramp.step = samples > 0 ? (to - ramp.value) / static_cast<float>(samples) : 0;
    if (ramp.left == 0)
        ramp.value = to;
}

// One sample on; the last lands on the target exactly.
void RampOn(SoundRamp& ramp)
{
    // Landing on the target itself removes the rounding of repeated steps, so a fade to 0 ends at
    // a true 0, which MixVoice and MixPiece test for.
    if (ramp.left > 0)
        ramp.value = --ramp.left == 0 ? ramp.target : ramp.value + ramp.step;
}

SoundRamp Steady(float value)
{
    return SoundRamp{value, value, 0, 0};
}

void CarryOut(SoundMixer& mixer, const SoundOrder& order, std::uint64_t at)
{
    if (order.kind == SoundOrderKind::Master) {
        RampTo(mixer.master, order.gain, order.fade);
        return;
    }
    if (order.voice < 0 || order.voice >= SoundMixer_Voices)
        return;
    SoundVoice& voice = mixer.voices[order.voice];
    if (order.kind == SoundOrderKind::Fade) {
        // The clip may have ended before the order arrived; an idle voice has nothing to fade.
        if (voice.clip >= 0)
            RampTo(voice.gain, order.gain, order.fade);
        return;
    }
    if (order.clip < 0 || order.clip >= mixer.clipCount)
        return;
    // The old clip moves to the tail with its present gain, not full gain, so it carries on
    // without a step. From gain 1 over 144 samples it loses 1/144 a sample.
    if (voice.clip >= 0 && order.fade > 0) {
        voice.tailClip = voice.clip;
        voice.tailPosition = voice.position;
        voice.tailGain = voice.gain.value;
        voice.tailStep = voice.gain.value / static_cast<float>(order.fade);
    }
    voice.clip = order.clip;
    voice.position = 0;
    voice.gain = Steady(order.gain);
    // Stored before the release on `starts`, so a reader that acquires the new count cannot see an
    // older start position.
    mixer.lastStart.store(at, std::memory_order_relaxed);
    mixer.starts.store(mixer.starts.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void TakeOrders(SoundMixer& mixer, std::uint64_t at)
{
    // Acquire pairs with the release in SoundMixer_Send, so each entry counted here is fully
    // written.
    const unsigned queued = mixer.queued.load(std::memory_order_acquire);
    unsigned taken = mixer.taken.load(std::memory_order_relaxed);
    for (; taken != queued; ++taken)
        CarryOut(mixer, mixer.queue[taken % SoundMixer_QueueSize], at);
    // Published after the orders are carried out, since it lets SoundMixer_Send overwrite their
    // slots.
    mixer.taken.store(taken, std::memory_order_release);
}

void MixTail(const SoundMixer& mixer, SoundVoice& voice, float* sum, int count)
{
    const SoundClip& clip = mixer.clips[voice.tailClip];
    int i = 0;
    for (; i < count && voice.tailPosition < clip.length && voice.tailGain > 0; ++i) {
        sum[i] += static_cast<float>(clip.samples[voice.tailPosition++]) * voice.tailGain;
        voice.tailGain -= voice.tailStep;
    }
    // Stopping short means the clip ran out or the gain reached 0. A tail that ends exactly with
    // the piece is cleared by the next one.
    if (i < count)
        voice.tailClip = -1;
}

void MixVoice(const SoundMixer& mixer, SoundVoice& voice, float* sum, int count)
{
    const SoundClip& clip = mixer.clips[voice.clip];
    for (int i = 0; i < count && voice.position < clip.length; ++i) {
        sum[i] += static_cast<float>(clip.samples[voice.position++]) * voice.gain.value;
        RampOn(voice.gain);
    }
    if (voice.position >= clip.length || (voice.gain.left == 0 && voice.gain.value <= 0))
        voice.clip = -1;
}

void MixPiece(SoundMixer& mixer, std::int16_t* out, int count)
{
    float sum[Piece] = {};
    for (SoundVoice& voice : mixer.voices) {
        if (voice.tailClip >= 0)
            MixTail(mixer, voice, sum, count);
        if (voice.clip >= 0)
            MixVoice(mixer, voice, sum, count);
    }
    for (int i = 0; i < count; ++i) {
        // The master scales the sum before the shape, so a lower volume also means less bending at
        // the knee.
        const float y = SoundMixer_Shape(sum[i] * mixer.master.value / 32768.0f) * 32768.0f;
        out[i] = static_cast<std::int16_t>(y >= 32767 ? 32767 : y <= -32768 ? -32768 : std::lround(y));
        RampOn(mixer.master);
    }
    // Silent by the master: nothing that was playing rings on when it comes back.
    if (mixer.master.left == 0 && mixer.master.value <= 0)
        StopAll(mixer);
}

} // namespace

void SoundMixer_Start(SoundMixer& mixer, const SoundClip* clips, int count, float level)
{
    mixer.clipCount = count < SoundMixer_MaxClips ? count : SoundMixer_MaxClips;
    for (int k = 0; k < mixer.clipCount; ++k)
        mixer.clips[k] = clips[k];
    mixer.queued.store(0);
    mixer.taken.store(0);
    StopAll(mixer);
    mixer.master = Steady(level);
    mixer.samplesOut.store(0);
    mixer.starts.store(0);
    mixer.lastStart.store(0);
}

void SoundMixer_StartBank(SoundMixer& mixer, const SoundBank& bank, float level)
{
    SoundClip clips[Sound_Count];
    // Clip k is sound k, matching the director's numbering. The local array may go once
    // SoundMixer_Start has copied it, but the bank must stay.
    for (int k = 0; k < Sound_Count; ++k)
        clips[k] = SoundClip{bank.samples + bank.start[k], bank.length[k]};
    SoundMixer_Start(mixer, clips, Sound_Count, level);
}

bool SoundMixer_Send(SoundMixer& mixer, const SoundOrders& orders)
{
    bool all = true;
    for (int k = 0; k < orders.count; ++k) {
        const unsigned queued = mixer.queued.load(std::memory_order_relaxed);
        // Unsigned subtraction stays right when the counters wrap: queued 5 less taken 4294967295
        // is 6 orders waiting.
        if (queued - mixer.taken.load(std::memory_order_acquire) >= SoundMixer_QueueSize) {
            all = false;
            continue;
        }
        mixer.queue[queued % SoundMixer_QueueSize] = orders.order[k];
        // The release comes after the entry is written, so the callback never reads a half-written
        // order.
        mixer.queued.store(queued + 1, std::memory_order_release);
    }
    return all;
}

void SoundMixer_Fill(SoundMixer& mixer, std::int16_t* out, int count)
{
    const std::uint64_t at = mixer.samplesOut.load(std::memory_order_relaxed);
    TakeOrders(mixer, at);
    for (int done = 0; done < count; done += Piece)
        MixPiece(mixer, out + done, count - done < Piece ? count - done : Piece);
    mixer.samplesOut.store(at + static_cast<std::uint64_t>(count), std::memory_order_release);
}
