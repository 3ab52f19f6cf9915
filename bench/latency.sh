#!/bin/bash
# Input-to-screen latency of the game beside a bare SDL2 loop with the same pacing, in one
# run under a private Xvfb. A benchmark: it prints figures and asserts nothing.
# Usage: bench/latency.sh [BUILD_DIR [PRESSES [ROUNDS]]]
#   BUILD_DIR  a build folder of this tree (default build-bench); the script installs
#              what is missing, switches KELMO_BENCH on there and builds the three programs
#   PRESSES    presses per program in all (default 40), split over
#   ROUNDS     rounds (default 2): each round runs the bare loop, then the game, so a
#              slow spell of the shared machine falls on both
# Each press: kelmo_latency_probe waits until the well has been still for 60 ms, waits a
# random part of a frame, presses Left or Right (in turn) through XTest and polls the well
# with XGetImage until it changes. In the game, Z starts a game first and the keys move the
# falling block; in the bare loop every key press toggles a square in the well.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath -m "${1:-$top/build-bench}")
presses=${2:-40}
rounds=${3:-2}
# shellcheck source=bench_lib.sh
. "$here/bench_lib.sh"
bench_build "$build" kelmo kelmo_bare_loop kelmo_latency_probe
game=$build/kelmo
bare=$build/bench/kelmo_bare_loop
probe=$build/bench/kelmo_latency_probe

# shellcheck source=../tools/lib/window.sh
. "$top/tools/lib/window.sh"

# measure NAME PROGRAM PRESSES: starts PROGRAM, gets it ready, lets the probe press keys
# and appends the latencies to $work/NAME.txt.
measure() {
    local name=$1 count=$3
    kelmo=$2
    start_game "$(dirname "$kelmo")"
    find_window "$game_pid" any
    # Past the start-up and the pacer's first frames.
    sleep 1.5
    if [ "$name" = game ]; then
        xdotool key --delay 0 z
        sleep 0.5
    fi
    "$probe" "$window" "$count" Left Right >>"$work/$name.txt" 2>>"$work/$name.probe" ||
        fail "the probe failed on the $name: $(tail -n1 "$work/$name.probe")"
    xdotool key --delay 0 Escape
    wait_exit "$game_pid" || fail "the $name did not end cleanly"
}

start_xvfb
: >"$work/bare.txt"
: >"$work/game.txt"
for round in $(seq "$rounds"); do
    share=$(((presses * round) / rounds - (presses * (round - 1)) / rounds))
    measure bare "$bare" "$share"
    measure game "$game" "$share"
done

# stats FILE: "median p90 presses misses" of the latencies in FILE.
stats() {
    sort -n "$1" | awk '
        $1 == "miss" { miss++; next }
        { v[++n] = $1 }
        END {
            if (n == 0) { print "- - 0", miss + 0; exit }
            median = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
            p90 = v[int(0.9 * n + 0.999999)]
            printf "%.1f %.1f %d %d\n", median, p90, n, miss + 0
        }'
}
read -r bare_median bare_p90 bare_n bare_miss < <(stats "$work/bare.txt")
read -r game_median game_p90 game_n game_miss < <(stats "$work/game.txt")

echo "Input-to-screen latency under Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null), $presses presses each in $rounds rounds"
echo "  game:      $(head -n1 "$work/game.probe")"
echo "  bare loop: $(head -n1 "$work/bare.probe")"
printf '  %-10s %8s %8s %8s %6s\n' "" "median" "p90" "presses" "misses"
printf '  %-10s %5s ms %5s ms %8s %6s\n' "bare loop" "$bare_median" "$bare_p90" "$bare_n" "$bare_miss"
printf '  %-10s %5s ms %5s ms %8s %6s\n' "game" "$game_median" "$game_p90" "$game_n" "$game_miss"
awk -v gm="$game_median" -v gp="$game_p90" -v bm="$bare_median" -v bp="$bare_p90" 'BEGIN {
    if (gm == "-" || bm == "-") { print "  difference: no figures"; exit }
    printf "  game - bare loop: median %+.1f ms, p90 %+.1f ms\n", gm - bm, gp - bp
}'
grep -h "one poll" "$work/bare.probe" "$work/game.probe" | sed 's/^/  /' | head -n2
echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"
