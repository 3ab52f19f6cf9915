#!/bin/bash
# From a frame to its sound, in the real program: how long after the game shows the frame
# that locks four rows does the first sample of its sound reach the audio driver. A
# benchmark: it prints figures and asserts nothing.
#
#   bench/sound_latency.sh [BUILD_DIR [RUNS]]      (default build-bench, 5 runs per video driver)
#
# Each run starts BUILD_DIR/kelmo --watch tests/replay/four-rows.kelr at 1x with SDL's disk
# audio driver, once on SDL's dummy video driver and once in a window on a private Xvfb,
# and ends it with SIGTERM after the replay's last frame. The replay's frame 869 asks for
# the lock and the four-row sound; at 1x the watcher shows frame N at the end of its Nth
# frame (the lock changes the picture, so that frame is presented).
# - when the frame was shown: the 869th frame's present return in the game's frame log, a
#   line a frame (KELMO_FRAME_LOG: SDL_GetPerformanceCounter, CLOCK_MONOTONIC_RAW on Linux);
# - when its sound reached the driver: SDL's disk driver writes each buffer the callback
#   fills to SDL_DISKAUDIOFILE at once, with fwrite; bench/write_clock.c, preloaded, notes
#   the time (the same clock) and size of each such write. The sound's first sample is the
#   file's last onset after 50 ms of silence (the lock and the four rows are the game's last
#   sounds), and the write that carried it gives the time.
# Printed per run: that delay in ms, the buffer the device took, and the driver's pace
# (samples written per second of wall clock, which a real device holds at 48,000).
#
# What it cannot see: a sound card's own buffering after the driver takes a buffer (about
# one more buffer for ALSA or PulseAudio at this size, plus the hardware's delay). The
# machines here have none, so only SDL's disk driver, which has no such buffer, is measured.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath -m "${1:-$top/build-bench}")
runs=${2:-5}
# shellcheck source=bench_lib.sh
. "$here/bench_lib.sh"
bench_build "$build" kelmo
game=$build/kelmo
replay=$top/tests/replay/four-rows.kelr

# shellcheck source=../tools/lib/window.sh
. "$top/tools/lib/window.sh"
cc -O2 -shared -fPIC -o "$work/write_clock.so" "$here/write_clock.c" -ldl || fail "cannot build the write clock"

# run VIDEO: one watch of the replay, its delay appended to $work/delays-VIDEO.
run() {
    local video=$1 env=()
    rm -f "$work/out.raw" "$work/frames.txt" "$work/writes.txt"
    [ "$video" = dummy ] && env=(SDL_VIDEODRIVER=dummy)
    (cd "$build" && exec env "${env[@]}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" \
        KELMO_FRAME_LOG="$work/frames.txt" KELMO_WRITE_CLOCK_LOG="$work/writes.txt" \
        LD_PRELOAD="$work/write_clock.so" "$game" --watch "$replay") >"$work/watch.out" 2>"$work/watch.err" &
    local pid=$!
    # The replay's 929 frames at 60 a second, and a second more for the sound to ring out.
    sleep 17.5
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    grep -q "frames, score and hash match" "$work/watch.out" || { cat "$work/watch.out" "$work/watch.err" >&2; fail "the replay did not play to its end"; }
    python3 - "$work" >>"$work/delays-$video" <<'EOF'
import array, sys
work = sys.argv[1]
rate = 48000
frames = [l.split() for l in open(work + '/frames.txt') if l.strip() and not l.startswith('#')]
shown = [int(f[1]) for f in frames]
if len(frames[868]) > 2 and frames[868][2] != '1':
    sys.exit('frame 869 was not presented')
writes = [tuple(map(int, l.split())) for l in open(work + '/writes.txt')]
samples = array.array('h')
with open(work + '/out.raw', 'rb') as f:
    samples.frombytes(f.read())
# The last onset after 50 ms of silence.
quiet, onset = 0, None
for i, s in enumerate(samples):
    if s == 0:
        quiet += 1
    else:
        if quiet >= rate // 20:
            onset = i
        quiet = 0
at = 0
for ns, size in writes:
    if at + size > onset * 2:
        break
    at += size
buffer = writes[len(writes) // 2][1] // 2
span = (writes[-1][0] - writes[0][0]) / 1e9
pace = sum(size for _, size in writes[:-1]) / 2 / span
print('%.2f %d %.0f' % ((ns - shown[868]) / 1e6, buffer, pace))
EOF
}

start_xvfb
for i in $(seq "$runs"); do
    run dummy
    run x11
done
for video in dummy x11; do
    echo "video driver $video: ms from the frame's present to its sound's first buffer in the driver, buffer, pace"
    sort -n "$work/delays-$video" | awk '{ d[NR] = $1; print "  " $1 " ms   (" $2 " samples, " $3 " samples/s)" }
        END { printf "  median %.2f ms over %d runs\n", NR % 2 ? d[(NR + 1) / 2] : (d[NR / 2] + d[NR / 2 + 1]) / 2, NR }'
done
