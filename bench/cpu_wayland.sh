#!/bin/bash
# CPU of the game while playing as a native Wayland client, beside the bare SDL2 loop
# (bench/bare_loop.cpp) run the same way, in one run under a headless sway at scale 2
# (2560 x 1440 real pixels) started by the script (tools/lib/wayland.sh). Both get
# SDL_VIDEODRIVER=wayland and open a floating window at their own size. A benchmark: it
# prints figures and asserts nothing.
# Usage: bench/cpu_wayland.sh [BUILD_DIR [SECONDS]]
#   BUILD_DIR  a build folder of this tree with the tests on (default build-test: the key
#              injector is a test program); the script switches KELMO_BENCH on there
#   SECONDS    measured per phase (default 15)
# The game is started with Z; during the measurement both get a key every 0.4 s (Left,
# Right, X in turn) from one virtual keyboard. CPU is utime + stime from /proc/PID/stat, the
# program's and sway's (which also composites the picture).
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath -m "${1:-$top/build-test}")
seconds=${2:-15}
# shellcheck source=bench_lib.sh
. "$here/bench_lib.sh"
pkg_install sway grim xwayland libwayland-dev libxkbcommon-dev
bench_build "$build" kelmo kelmo_bare_loop wayland_keys
# shellcheck source=../tools/lib/window.sh
. "$top/tools/lib/window.sh"
# shellcheck source=../tools/lib/wayland.sh
. "$top/tools/lib/wayland.sh"
wayland_prepare "$build/kelmo" "$build/tests/window/wayland_keys"
stop_more() { wayland_stop; }
cp "$build/bench/kelmo_bare_loop" "$game/" && chmod a+rx "$game/kelmo_bare_loop"
scale=2
start_sway "$scale"

ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The program's own process: the newest one of that name run by the session's user.
pid_of() { pgrep -n -x "$1"; }

# phase NAME PROGRAM: starts PROGRAM, plays, measures; appends "NAME CPU SWAY_CPU".
phase() {
    local name=$1 program=$2 pid hz steps=() i before after sway_before sway_after
    start_kelmo "./$program" SDL_VIDEODRIVER=wayland
    sleep 3
    pid=$(pid_of "$program") || fail "$program did not start"
    for i in $(seq $((seconds * 5 / 2 + 2))); do
        steps+=(sleep:400 "$(case $((i % 3)) in 0) echo Left ;; 1) echo Right ;; *) echo x ;; esac)")
    done
    session -- "$work/wayland_keys" us sleep:600 z "${steps[@]}" &
    local keys_pid=$!
    sleep 2
    hz=$(getconf CLK_TCK)
    before=$(ticks_of "$pid")
    sway_before=$(ticks_of "$sway_pid")
    sleep "$seconds"
    after=$(ticks_of "$pid")
    sway_after=$(ticks_of "$sway_pid")
    wait "$keys_pid"
    session -- "$work/wayland_keys" us sleep:600 Escape sleep:300
    wait_exit "$game_pid" || fail "$program did not end with 0"
    awk -v n="$name" -v g=$((after - before)) -v s=$((sway_after - sway_before)) -v hz="$hz" -v t="$seconds" \
        'BEGIN { printf "%-10s %6.1f %% of a core   sway %5.1f %%\n", n, 100 * g / hz / t, 100 * s / hz / t }' >>"$work/cpu.txt"
}

phase bare kelmo_bare_loop
phase game kelmo
echo "CPU while playing, native Wayland under headless sway (pixman) at scale 2, ${seconds} s each:"
cat "$work/cpu.txt"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
