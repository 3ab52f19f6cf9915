// What sound costs and how soon it starts, through the desktop kit and whichever audio
// driver SDL_AUDIODRIVER names (the dummy driver by default). A benchmark: it prints figures
// and asserts nothing.
//
//   kelmo_sound_bench [PLAYS [SECONDS]]
//
// It starts the kit (SDL_VIDEODRIVER=dummy by default, so it needs no display) and prints
// the driver and the buffer the device granted. Then:
// - latency: PLAYS times (300 by default), a frame, a wait of a random part of a frame, and
//   Kit_PlaySound; the time until the audio callback takes the sound (its first sample
//   leaves the callback in that same call) is measured by spinning on the mixer's count of
//   started sounds. Median, p90 and the largest, in ms.
// - CPU: SECONDS (10 by default) of frames with sounds as busy play makes them (a move
//   every 4 frames, a turn every 9, a lock and a row chime every 40), then as long with no
//   sound at all; each time the audio thread's and the whole process's CPU (utime + stime
//   from /proc), in percent of a core. Linux only.
#include "platform/kit.h"
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <dirent.h>
#include <unistd.h>

namespace {

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Frame()
{
    return Kit_Pump() == 0 && Kit_Present() == 0 && Kit_Clear() == 0;
}

// CPU ticks (utime + stime) of a /proc stat file, or -1.
long Ticks(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return -1;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read)
        return -1;
    // The fields after the command name, which sits in parentheses and may hold blanks.
    const char* rest = std::strrchr(line, ')');
    if (rest == nullptr)
        return -1;
    long utime = 0, stime = 0;
    if (std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2)
        return -1;
    return utime + stime;
}

// The /proc stat file of SDL's audio thread ("SDLAudioP..." for playback), or "".
std::string AudioThreadStat()
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return "";
    std::string found;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::FILE* comm = std::fopen((task + "/comm").c_str(), "r");
        if (comm == nullptr)
            continue;
        char name[64] = "";
        if (std::fgets(name, sizeof name, comm) != nullptr && std::strncmp(name, "SDLAudio", 8) == 0)
            found = task + "/stat";
        std::fclose(comm);
    }
    closedir(tasks);
    return found;
}

void Latency(int plays)
{
    const SoundMixer& mixer = SdlAudio_Mixer();
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> phase(0, 1000.0 / 60);
    std::vector<double> taken;
    for (int i = 0; i < plays; ++i) {
        if (!Frame())
            return;
        const double wait = phase(random);
        const double from = Now();
        while (Now() - from < wait) {
        }
        const std::uint64_t before = mixer.starts.load();
        const double asked = Now();
        Kit_PlaySound(Sound_Move);
        while (mixer.starts.load() == before && Now() - asked < 1000) {
        }
        if (mixer.starts.load() != before)
            taken.push_back(Now() - asked);
    }
    if (taken.empty()) {
        std::printf("latency: no sound was taken\n");
        return;
    }
    std::sort(taken.begin(), taken.end());
    std::printf("latency (Kit_PlaySound to the callback that plays it), %zu plays: median %.2f ms, p90 %.2f ms, "
                "largest %.2f ms\n",
                taken.size(), taken[taken.size() / 2], taken[taken.size() * 9 / 10], taken.back());
}

void Cpu(double seconds, bool sounds)
{
    const std::string audio = AudioThreadStat();
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const long audioBefore = audio.empty() ? -1 : Ticks(audio);
    const long processBefore = Ticks("/proc/self/stat");
    const double from = Now();
    for (int frame = 0; Now() - from < seconds * 1000; ++frame) {
        if (!Frame())
            return;
        if (sounds) {
            if (frame % 4 == 0)
                Kit_PlaySound(Sound_Move);
            if (frame % 9 == 0)
                Kit_PlaySound(Sound_Turn);
            if (frame % 40 == 0) {
                Kit_PlaySound(Sound_Lock);
                Kit_PlaySound(Sound_Rows1 + frame / 40 % 4);
            }
        }
    }
    const double wall = (Now() - from) / 1000;
    const long audioAfter = audio.empty() ? -1 : Ticks(audio);
    const long processAfter = Ticks("/proc/self/stat");
    std::printf("CPU %s for %.1f s: ", sounds ? "playing sounds" : "with no sound", wall);
    if (audioBefore >= 0 && audioAfter >= 0)
        std::printf("audio thread %.2f %% of a core, ", 100.0 * (audioAfter - audioBefore) / ticksPerSecond / wall);
    else
        std::printf("audio thread not found, ");
    if (processBefore >= 0 && processAfter >= 0)
        std::printf("whole process %.2f %%\n", 100.0 * (processAfter - processBefore) / ticksPerSecond / wall);
    else
        std::printf("no /proc\n");
}

} // namespace

int main(int argc, char* argv[])
{
    const int plays = argc > 1 ? std::atoi(argv[1]) : 300;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
    if (plays < 1 || seconds <= 0) {
        std::fprintf(stderr, "usage: kelmo_sound_bench [PLAYS [SECONDS]]\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const double startFrom = Now();
    if (Kit_Start() != 0)
        return 1;
    const double started = Now() - startFrom;
    if (!SdlAudio_Playing()) {
        std::printf("no audio device\n");
        Kit_End();
        return 1;
    }
    const SDL_AudioSpec& granted = SdlAudio_Granted();
    std::printf("driver %s: %d Hz, %d channel(s), buffer %d samples (%.2f ms); Kit_Start %.1f ms\n",
                SDL_GetCurrentAudioDriver(), granted.freq, granted.channels, granted.samples,
                granted.samples * 1000.0 / granted.freq, started);
    Latency(plays);
    Cpu(seconds, true);
    Cpu(seconds, false);
    Kit_End();
    return 0;
}
