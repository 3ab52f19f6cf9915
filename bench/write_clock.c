/* An LD_PRELOAD shim for bench/sound_latency.sh: notes when each fwrite to one file happens.
 *
 * SDL's disk audio driver writes every buffer the audio callback fills to SDL_DISKAUDIOFILE
 * with fwrite, at once. The shim notes the time of each such call (CLOCK_MONOTONIC_RAW, the
 * clock of SDL_GetPerformanceCounter and so of the game's frame log) and its size, and
 * writes "NANOSECONDS BYTES" lines to KELMO_WRITE_CLOCK_LOG when the program exits. The
 * file is recognised by device and inode, whatever path the program opened it by. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

enum { Capacity = 1 << 20 };

static size_t (*realWrite)(const void *, size_t, size_t, FILE *);
static struct { long long ns; long bytes; } notes[Capacity];
static int count;
static dev_t device;
static ino_t inode;
static int found;

size_t fwrite(const void *data, size_t size, size_t items, FILE *file)
{
    if (!realWrite)
        realWrite = (size_t (*)(const void *, size_t, size_t, FILE *))dlsym(RTLD_NEXT, "fwrite");
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    struct stat info;
    if (!found) {
        /* Not there until SDL opens it: looked for again at each call until then. */
        const char *path = getenv("SDL_DISKAUDIOFILE");
        found = path && stat(path, &info) == 0;
        device = found ? info.st_dev : 0;
        inode = found ? info.st_ino : 0;
    }
    const size_t done = realWrite(data, size, items, file);
    if (found && count < Capacity && fstat(fileno(file), &info) == 0 && info.st_dev == device
        && info.st_ino == inode) {
        notes[count].ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
        notes[count].bytes = (long)(done * size);
        ++count;
    }
    return done;
}

__attribute__((destructor)) static void WriteNotes(void)
{
    const char *path = getenv("KELMO_WRITE_CLOCK_LOG");
    FILE *out = path ? fopen(path, "w") : NULL;
    if (!out)
        return;
    for (int i = 0; i < count; ++i)
        fprintf(out, "%lld %ld\n", notes[i].ns, notes[i].bytes);
    fclose(out);
}
