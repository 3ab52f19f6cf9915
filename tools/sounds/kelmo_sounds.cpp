// kelmo-sounds: renders the game's sounds as the kit does at start-up and writes each one as
// a WAV file (mono, 16-bit, 48 kHz) named after it, then lists them.
//
//   kelmo-sounds FOLDER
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

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelmo-sounds FOLDER\n");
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
