#include "platform/sdl/sdl_audio.h"

#include "platform/common/shown_text.h"
#include "platform/kit.h"
#include "platform/sdl/sdl_kit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif
namespace {

// 48 kHz mono; SDL converts to what the device takes. A buffer of 256 samples is 5.3 ms:
// a sound starts at most that long after its frame, before the device's own latency.
constexpr int Rate = SoundSynth_Rate;
static_assert(Rate == SoundMixer_Rate, "the director's clock counts the bank's samples");
constexpr int BufferSamples = 256;

SoundBank bank;
bool rendered = false;
// Before any start (a run that plays without its kit started, a failed start) the sound is
// as a first run has it: on, at full volume.
SoundDirector director = [] {
    SoundDirector fresh{};
    fresh.volume = SoundMixer_VolumeSteps;
    return fresh;
}();
SoundMixer mixer;
const SdlAudioPlayer* page = nullptr; // the player in use other than the device
bool pageOpen = false;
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

bool OpenDevice()
{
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

void Render()
{
    if (!rendered) {
        SoundSynth_Render(bank);
        rendered = true;
    }
}

bool Playing()
{
    return device != 0 || pageOpen;
}

// Asks the director, and hands what it orders to the player.
void Ask(int event)
{
    SoundOrders orders;
    if (!SoundMixer_Ask(director, event, orders))
        return;
    if (pageOpen)
        page->carry(orders, event, director.now / SoundMixer_FrameSamples);
    else if (device != 0)
        SoundMixer_Send(mixer, orders);
}

} // namespace

void SdlAudio_Start(bool keptMuted, const SdlAudioPlayer* player, int keptVolume)
{
    if (Playing())
        return;
    const bool muted = MutedByEnvironment(keptMuted);
    Render();
    SoundMixer_DirectGame(director, bank);
    SoundOrders none;
    SoundMixer_SetVolume(director, keptVolume, none);
    SoundMixer_SetMuted(director, muted, none);
    bool opened = false;
    if (player != nullptr) {
        page = player;
        opened = pageOpen = player->open(bank, SoundMixer_MasterLevel(director));
    } else {
        opened = OpenDevice();
    }
    if (!opened) {
        std::fprintf(stderr, "kelmo: no sound (%s); playing silent\n", SDL_GetError());
        SdlAudio_End();
        return;
    }
    if (device == 0)
        return;
    // The device starts paused: its callback runs only once the mixer is ready.
    SoundMixer_StartBank(mixer, bank, SoundMixer_MasterLevel(director));
    SDL_PauseAudioDevice(device, 0);
}

void SdlAudio_End()
{
    if (pageOpen)
        page->close();
    pageOpen = false;
    page = nullptr;
    if (device != 0)
        SDL_CloseAudioDevice(device);
    device = 0;
    if (subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
    granted = SDL_AudioSpec{};
}

void SdlAudio_Tick()
{
    SoundMixer_Tick(director);
}

void SdlAudio_SetStill(bool still)
{
    Ask(still ? SoundEvent_Still : SoundEvent_GoOn);
}

void SdlAudio_ToggleMute()
{
    Ask(director.muted ? SoundEvent_Unmute : SoundEvent_Mute);
}

bool SdlAudio_Muted()
{
    return director.muted;
}

void SdlAudio_SetVolume(int volume)
{
    Ask(SoundEvent_Volume - (volume < 0 ? 0 : volume > SoundMixer_VolumeSteps ? SoundMixer_VolumeSteps : volume));
}

void SdlAudio_StepVolume(int steps)
{
    if (steps != 0)
        SdlAudio_SetVolume(director.volume + steps);
}

int SdlAudio_Volume()
{
    return director.volume;
}

bool SdlAudio_IsMuteKey(const SDL_KeyboardEvent& key)
{
    return key.state == SDL_PRESSED && key.repeat == 0 && key.keysym.scancode == SDL_SCANCODE_M;
}

int SdlAudio_VolumeKeyStep(const SDL_KeyboardEvent& key)
{
    if (key.state != SDL_PRESSED)
        return 0;
    return key.keysym.scancode == SDL_SCANCODE_LEFTBRACKET ? -1 : key.keysym.scancode == SDL_SCANCODE_RIGHTBRACKET ? 1 : 0;
}

bool SdlAudio_Playing()
{
    return Playing();
}

const SDL_AudioSpec& SdlAudio_Granted()
{
    return granted;
}

const SoundDirector& SdlAudio_Director()
{
    return director;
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
    if (Playing() && SdlKit_Drawing)
        Ask(sound);
}
