// kelmo-sounds: renders the game's sounds as the kit does at start-up and writes each one as
// a WAV file (mono, 16-bit, 48 kHz) named after it, then lists them.
//
//   kelmo-sounds FOLDER
//   kelmo-sounds --decide < ASKS
//
// --decide reads what the sound's director was asked, one "FRAME EVENT" a line (the
// director's clock in frames, then a cue's number or a SoundEvent), frames never going back,
// and prints the orders the director gives for each, one a line:
// "FRAME EVENT KIND VOICE CLIP GAIN FADE" (KIND 0 start, 1 fade, 2 master; GAIN with six
// decimals). It starts as a game does with nothing kept: sound on, full volume. The page's
// log of the orders it carried out compares with it (tests/web/sound_test.py).
#include "platform/common/sound_mixer.h"
#include "platform/common/sound_synth.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#if defined(_WIN32)
#include <direct.h>
#endif

namespace {

SoundBank bank;

void PutLittle(unsigned char* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool WriteWav(const std::string& path, const std::int16_t* samples, int count)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(count) * 2;
    unsigned char header[44];
    std::memcpy(header, "RIFF", 4);
    PutLittle(header + 4, 36 + dataBytes, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLittle(header + 16, 16, 4);                  // format chunk size
    PutLittle(header + 20, 1, 2);                   // PCM
    PutLittle(header + 22, 1, 2);                   // mono
    PutLittle(header + 24, SoundSynth_Rate, 4);     // samples a second
    PutLittle(header + 28, SoundSynth_Rate * 2, 4); // bytes a second
    PutLittle(header + 32, 2, 2);                   // bytes a sample
    PutLittle(header + 34, 16, 2);                  // bits a sample
    std::memcpy(header + 36, "data", 4);
    PutLittle(header + 40, dataBytes, 4);
    unsigned char body[2 * 4096];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    for (int done = 0; ok && done < count; done += 4096) {
        const int n = count - done < 4096 ? count - done : 4096;
        for (int i = 0; i < n; ++i)
            PutLittle(body + 2 * i, static_cast<std::uint16_t>(samples[done + i]), 2);
        ok = std::fwrite(body, 2, n, file) == static_cast<std::size_t>(n);
    }
    return std::fclose(file) == 0 && ok;
}

SoundDirector director;

// Asks from standard input, which may be anything: a line longer than a few numbers, a
// number out of range or a frame going back ends the run with the line's number.
int Decide()
{
    SoundMixer_DirectGame(director, bank);
    char line[80];
    long long frame = 0;
    for (int number = 1; std::fgets(line, sizeof line, stdin) != nullptr; ++number) {
        if (std::strchr(line, '\n') == nullptr && !std::feof(stdin)) {
            std::fprintf(stderr, "kelmo-sounds: line %d is too long\n", number);
            return 1;
        }
        long long at = 0;
        int event = 0;
        char rest = 0;
        if (std::sscanf(line, "%lld %d %c", &at, &event, &rest) != 2 || at < frame || at > 1000000000LL
            || event < SoundEvent_Volume - SoundMixer_VolumeSteps || event >= Sound_Count) {
            std::fprintf(stderr, "kelmo-sounds: line %d is not \"FRAME EVENT\" in order\n", number);
            return 1;
        }
        for (; frame < at; ++frame)
            SoundMixer_Tick(director);
        SoundOrders orders;
        SoundMixer_Ask(director, event, orders);
        for (int k = 0; k < orders.count; ++k) {
            const SoundOrder& o = orders.order[k];
            std::printf("%lld %d %d %d %d %.6f %d\n", frame, event, static_cast<int>(o.kind), o.voice, o.clip,
                        static_cast<double>(o.gain), o.fade);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--decide") == 0) {
        SoundSynth_Render(bank);
        return Decide();
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelmo-sounds FOLDER | kelmo-sounds --decide < ASKS\n");
        return 2;
    }
    const std::string folder = argv[1];
#if defined(_WIN32)
    _mkdir(folder.c_str());
#else
    mkdir(folder.c_str(), 0777);
#endif
    const auto begun = std::chrono::steady_clock::now();
    SoundSynth_Render(bank);
    const double renderMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    std::printf("%-10s %8s %8s %8s\n", "sound", "samples", "ms", "peak dB");
    for (int k = 0; k < Sound_Count; ++k) {
        const std::int16_t* samples = bank.samples + bank.start[k];
        const int count = bank.length[k];
        int peak = 0;
        for (int i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        const std::string path = folder + "/" + SoundSynth_Name(k) + ".wav";
        if (!WriteWav(path, samples, count)) {
            std::fprintf(stderr, "kelmo-sounds: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
        std::printf("%-10s %8d %8.1f %8.1f\n", SoundSynth_Name(k), count, count * 1000.0 / SoundSynth_Rate,
                    peak > 0 ? 20 * std::log10(peak / 32767.0) : -999.0);
    }
    std::printf("rendered in %.1f ms; written to %s\n", renderMs, folder.c_str());
    return 0;
}
