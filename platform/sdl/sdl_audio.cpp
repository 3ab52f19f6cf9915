#include "platform/sdl/sdl_audio.h"

#include "platform/common/shown_text.h"
#include "platform/kit.h"
#include "platform/sdl/sdl_kit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#elif !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// 48 kHz mono; SDL converts to what the device takes. A buffer of 256 samples is 5.3 ms:
// a sound starts at most that long after its frame, before the device's own latency. A
// browser runs the callback on its main thread, between the game's frames, and needs more
// room to keep from crackling.
constexpr int Rate = SoundSynth_Rate;
#if defined(__EMSCRIPTEN__)
constexpr int BufferSamples = 512;
#else
constexpr int BufferSamples = 256;
#endif

SoundBank bank;
bool rendered = false;
SoundMixer mixer;
SDL_AudioDeviceID device = 0;
bool subsystemStarted = false;
SDL_AudioSpec granted{};

void SDLCALL Callback(void*, Uint8* stream, int bytes)
{
    SoundMixer_Fill(mixer, reinterpret_cast<std::int16_t*>(stream), bytes / static_cast<int>(sizeof(std::int16_t)));
}

// Some audio libraries (ALSA on a machine without a sound card) print several lines of their
// own while SDL tries them. The game says once, in its own words, that it plays silent.
class QuietStderr {
public:
    QuietStderr()
    {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && nowhere >= 0)
            dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0)
            close(nowhere);
#endif
    }
    ~QuietStderr()
    {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
        std::fflush(stderr);
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    // Only where it is used: GCC 10 (the portable build's) ignores [[maybe_unused]] on a
    // member, with a warning, and clang warns of an unused private field.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    int saved = -1;
#endif
};

// KELMO_SOUND: "off" starts muted, "on" does not, whatever the player last left; unset (or
// empty) leaves it to that. It comes from outside: any other value is named, cut short and
// with control bytes shown as '?', and ignored.
bool MutedByEnvironment(bool keptMuted)
{
    const char* value = std::getenv("KELMO_SOUND");
    if (value == nullptr || value[0] == '\0')
        return keptMuted;
    if (std::strcmp(value, "on") == 0)
        return false;
    if (std::strcmp(value, "off") == 0)
        return true;
    char shown[33];
    const std::size_t length = std::strlen(value);
    const bool cut = ShownText_Put(shown, sizeof shown, value, length, 32, ShownBytes::AsQuestionMarks) < length;
    std::fprintf(stderr, "kelmo: KELMO_SOUND is \"%s%s\", not on or off: sound stays %s\n", shown,
                 cut ? "..." : "", keptMuted ? "off" : "on");
    return keptMuted;
}

#if defined(__EMSCRIPTEN__)
// SDL makes the page's audio context without catching what the browser throws, and a browser
// that refuses one would end the game's start. Made here first, inside a try: SDL takes the
// context it finds. Browsers start it suspended. A page that runs it itself
// (Module.kelmoAudioContext: the game's page resumes it at the first key or touch and
// suspends it while muted or away) is handed it; otherwise it resumes at the first key,
// click or touch.
EM_JS(int, Web_MakeAudioContext, (), {
    try {
        var SDL2 = Module['SDL2'] = Module['SDL2'] || {};
        if (!SDL2.audioContext) {
            var Context = window['AudioContext'] || window['webkitAudioContext'];
            if (!Context) return 0;
            SDL2.audioContext = new Context();
            if (typeof Module['kelmoAudioContext'] === 'function') Module['kelmoAudioContext'](SDL2.audioContext);
            else autoResumeAudioContext(SDL2.audioContext);
        }
        return 1;
    } catch (e) {
        return 0;
    }
});
#endif

bool OpenDevice()
{
#if defined(__EMSCRIPTEN__)
    if (!Web_MakeAudioContext()) {
        SDL_SetError("the browser gives no audio context");
        return false;
    }
#endif
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    subsystemStarted = true;
    SDL_AudioSpec wanted{};
    wanted.freq = Rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = BufferSamples;
    wanted.callback = Callback;
    // The rate, format and channels stay ours (SDL converts); the buffer is the device's
    // choice, so `granted` tells what it really takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    return device != 0;
}

} // namespace

void SdlAudio_Start(bool keptMuted)
{
    if (device != 0)
        return;
    const bool muted = MutedByEnvironment(keptMuted);
    if (!OpenDevice()) {
        std::fprintf(stderr, "kelmo: no sound (%s); playing silent\n", SDL_GetError());
        SdlAudio_End();
        SoundMixer_SetMuted(mixer, muted);
        return;
    }
    // The device starts paused: its callback runs only once the sounds and the mixer are ready.
    if (!rendered) {
        SoundSynth_Render(bank);
        rendered = true;
    }
    SoundClip clips[Sound_Count];
    for (int k = 0; k < Sound_Count; ++k)
        clips[k] = SoundClip{bank.samples + bank.start[k], bank.length[k]};
    SoundMixer_Start(mixer, clips, Sound_Count);
    SoundMixer_SetMuted(mixer, muted);
    SDL_PauseAudioDevice(device, 0);
}

void SdlAudio_End()
{
    if (device != 0)
        SDL_CloseAudioDevice(device);
    device = 0;
    if (subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
    granted = SDL_AudioSpec{};
}

void SdlAudio_SetStill(bool still)
{
    SoundMixer_SetStill(mixer, still);
}

void SdlAudio_ToggleMute()
{
    SoundMixer_SetMuted(mixer, !SoundMixer_Muted(mixer));
}

bool SdlAudio_Muted()
{
    return SoundMixer_Muted(mixer);
}

bool SdlAudio_IsMuteKey(const SDL_KeyboardEvent& key)
{
    return key.state == SDL_PRESSED && key.repeat == 0 && key.keysym.scancode == SDL_SCANCODE_M;
}

bool SdlAudio_Playing()
{
    return device != 0;
}

const SDL_AudioSpec& SdlAudio_Granted()
{
    return granted;
}

const SoundMixer& SdlAudio_Mixer()
{
    return mixer;
}

const SoundBank& SdlAudio_Bank()
{
    return bank;
}

// Frames that are run but never shown (a replay skipped ahead or run fast) make no sound
// either: a skip over minutes of play would ring out every sound at once.
void Kit_PlaySound(int sound)
{
    if (device != 0 && SdlKit_Drawing)
        SoundMixer_Play(mixer, sound);
}
