#include "platform/common/sound_mixer.h"

namespace {

// The callback mixes in pieces of this many samples on its stack.
constexpr int Piece = 256;

void StopAll(SoundMixer& mixer)
{
    for (SoundVoice& voice : mixer.voices)
        voice.clip = -1;
}

// Callback: the requests made since its last buffer are dropped.
void DropRequests(SoundMixer& mixer)
{
    mixer.taken.store(mixer.queued.load(std::memory_order_acquire), std::memory_order_release);
}

void StartVoice(SoundMixer& mixer, int clip, std::uint64_t at)
{
    SoundVoice* chosen = &mixer.voices[0];
    for (SoundVoice& voice : mixer.voices) {
        if (voice.clip < 0) {
            chosen = &voice;
            break;
        }
        if (voice.order < chosen->order)
            chosen = &voice;
    }
    const std::uint64_t order = mixer.starts.load(std::memory_order_relaxed);
    *chosen = SoundVoice{clip, 0, order};
    mixer.lastStart.store(at, std::memory_order_relaxed);
    mixer.starts.store(order + 1, std::memory_order_release);
}

void TakeRequests(SoundMixer& mixer, std::uint64_t at)
{
    const unsigned queued = mixer.queued.load(std::memory_order_acquire);
    unsigned taken = mixer.taken.load(std::memory_order_relaxed);
    for (; taken != queued; ++taken)
        StartVoice(mixer, mixer.queue[taken % SoundMixer_QueueSize], at);
    mixer.taken.store(taken, std::memory_order_release);
}

void MixPiece(SoundMixer& mixer, std::int16_t* out, int count)
{
    std::int32_t sum[Piece] = {};
    for (SoundVoice& voice : mixer.voices) {
        if (voice.clip < 0)
            continue;
        const SoundClip& clip = mixer.clips[voice.clip];
        const int left = clip.length - voice.position;
        const int n = left < count ? left : count;
        const std::int16_t* from = clip.samples + voice.position;
        for (int i = 0; i < n; ++i)
            sum[i] += from[i];
        voice.position += n;
        if (voice.position >= clip.length)
            voice.clip = -1;
    }
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>(sum[i] > 32767 ? 32767 : sum[i] < -32768 ? -32768 : sum[i]);
}

} // namespace

void SoundMixer_Start(SoundMixer& mixer, const SoundClip* clips, int count)
{
    mixer.clipCount = count < SoundMixer_MaxClips ? count : SoundMixer_MaxClips;
    for (int k = 0; k < mixer.clipCount; ++k)
        mixer.clips[k] = clips[k];
    mixer.queued.store(0);
    mixer.taken.store(0);
    mixer.muted.store(false);
    mixer.still.store(false);
    StopAll(mixer);
    mixer.samplesOut.store(0);
    mixer.starts.store(0);
    mixer.lastStart.store(0);
}

bool SoundMixer_Play(SoundMixer& mixer, int clip)
{
    if (clip < 0 || clip >= mixer.clipCount || mixer.muted.load(std::memory_order_relaxed)
        || mixer.still.load(std::memory_order_relaxed))
        return false;
    const unsigned queued = mixer.queued.load(std::memory_order_relaxed);
    if (queued - mixer.taken.load(std::memory_order_acquire) >= SoundMixer_QueueSize)
        return false;
    mixer.queue[queued % SoundMixer_QueueSize] = clip;
    mixer.queued.store(queued + 1, std::memory_order_release);
    return true;
}

void SoundMixer_SetMuted(SoundMixer& mixer, bool muted)
{
    mixer.muted.store(muted, std::memory_order_relaxed);
}

bool SoundMixer_Muted(const SoundMixer& mixer)
{
    return mixer.muted.load(std::memory_order_relaxed);
}

void SoundMixer_SetStill(SoundMixer& mixer, bool still)
{
    mixer.still.store(still, std::memory_order_relaxed);
}

void SoundMixer_Fill(SoundMixer& mixer, std::int16_t* out, int count)
{
    const std::uint64_t at = mixer.samplesOut.load(std::memory_order_relaxed);
    if (mixer.muted.load(std::memory_order_relaxed) || mixer.still.load(std::memory_order_relaxed)) {
        StopAll(mixer);
        DropRequests(mixer);
        for (int i = 0; i < count; ++i)
            out[i] = 0;
    } else {
        TakeRequests(mixer, at);
        for (int done = 0; done < count; done += Piece)
            MixPiece(mixer, out + done, count - done < Piece ? count - done : Piece);
    }
    mixer.samplesOut.store(at + static_cast<std::uint64_t>(count), std::memory_order_release);
}
