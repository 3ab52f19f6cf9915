#include "platform/web/web_sound.h"

#include <emscripten.h>

#include <cstddef>

EM_JS(int, WebSound_PageSaysMuted, (), {
    return Module['kelmoSoundMuted'] === true ? 1 : 0;
});

// The page's kept volume, which may be anything: a whole number of steps, else -1.
EM_JS(int, WebSound_PageSaysVolume, (), {
    var v = Module['kelmoSoundVolume'];
    return typeof v === 'number' && v === Math.floor(v) && v >= 0 && v <= 10 ? v : -1;
});

EM_JS(void, WebSound_Send, (int muted), {
    if (typeof Module['onKelmoSound'] === 'function') Module['onKelmoSound'](muted !== 0);
});

EM_JS(void, WebSound_SendVolume, (int volume), {
    if (typeof Module['onKelmoVolume'] === 'function') Module['onKelmoVolume'](volume);
});

// One call with the whole bank: the page copies each sound out of the program's memory
// into an AudioBuffer of its own, and takes the master stage's shape.
EM_JS(int, WebSound_Open, (const short* samples, const int* starts, const int* lengths, int count, int rate,
                           const float* shape, int shapeCount, float span, float level, int fade), {
    if (typeof Module['kelmoSoundOpen'] !== 'function') return 0;
    try {
        var total = 0;
        for (var k = 0; k < count; k++) total = Math.max(total, HEAP32[(starts >> 2) + k] + HEAP32[(lengths >> 2) + k]);
        return Module['kelmoSoundOpen']({
            samples: HEAP16.subarray(samples >> 1, (samples >> 1) + total),
            starts: Array.from(HEAP32.subarray(starts >> 2, (starts >> 2) + count)),
            lengths: Array.from(HEAP32.subarray(lengths >> 2, (lengths >> 2) + count)),
            rate: rate,
            shape: HEAPF32.slice(shape >> 2, (shape >> 2) + shapeCount),
            span: span,
            level: level,
            fade: fade
        }) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

// `ask` numbers what the director was asked, so that the orders of one ask stay together in
// the page's log.
EM_JS(void, WebSound_Order, (int kind, int voice, int clip, float gain, int fade, int event, double frame, int ask), {
    if (typeof Module['kelmoSoundOrder'] === 'function') Module['kelmoSoundOrder'](kind, voice, clip, gain, fade, event, frame, ask);
});

EM_JS(void, WebSound_Close, (), {
    if (typeof Module['kelmoSoundClose'] === 'function') Module['kelmoSoundClose']();
});

namespace {

bool told = false;
bool lastMuted = false;
int lastVolume = -1;
int asks = 0;

// Fine enough that the page's linear reading of the table stays within a 16-bit step of
// the desktop's shape.
constexpr int ShapePoints = 8193;
float shape[ShapePoints];

bool Open(const SoundBank& bank, float level)
{
    SoundMixer_ShapeTable(shape, ShapePoints);
    if (WebSound_Open(bank.samples, bank.start, bank.length, Sound_Count, SoundSynth_Rate, shape, ShapePoints,
                      SoundMixer_ShapeSpan, level, SoundMixer_MuteFade) == 0) {
        SDL_SetError("the page gives no audio context");
        return false;
    }
    return true;
}

void Carry(const SoundOrders& orders, int event, long long frame)
{
    ++asks;
    for (int k = 0; k < orders.count; ++k) {
        const SoundOrder& order = orders.order[k];
        WebSound_Order(static_cast<int>(order.kind), order.voice, order.clip, order.gain, order.fade, event,
                       static_cast<double>(frame), asks);
    }
}

} // namespace

const SdlAudioPlayer WebSound_Player = {Open, Carry, WebSound_Close};

bool WebSound_KeptMuted()
{
    return WebSound_PageSaysMuted() != 0;
}

int WebSound_KeptVolume()
{
    const int volume = WebSound_PageSaysVolume();
    return volume >= 0 && volume <= SoundMixer_VolumeSteps ? volume : SoundMixer_VolumeSteps;
}

void WebSound_Tell()
{
    if (SdlAudio_Volume() != lastVolume) {
        lastVolume = SdlAudio_Volume();
        WebSound_SendVolume(lastVolume);
    }
    const bool muted = SdlAudio_Muted();
    if (told && muted == lastMuted) {
        return;
    }
    told = true;
    lastMuted = muted;
    WebSound_Send(muted ? 1 : 0);
}

// The page's Sound button, and its tests.
extern "C" EMSCRIPTEN_KEEPALIVE int kelmo_sound_muted()
{
    return SdlAudio_Muted() ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void kelmo_set_sound_muted(int muted)
{
    if (SdlAudio_Muted() != (muted != 0)) {
        SdlAudio_ToggleMute();
    }
    WebSound_Tell();
}

extern "C" EMSCRIPTEN_KEEPALIVE int kelmo_sound_volume()
{
    return SdlAudio_Volume();
}

extern "C" EMSCRIPTEN_KEEPALIVE void kelmo_set_sound_volume(int volume)
{
    SdlAudio_SetVolume(volume);
    WebSound_Tell();
}

// The page saw the player leave (a hidden tab, the focus elsewhere) before the kit's next
// frame could: the sound fades out now, and the page suspends its context after the fade.
extern "C" EMSCRIPTEN_KEEPALIVE void kelmo_sound_still(int still)
{
    SdlAudio_SetStill(still != 0);
}
