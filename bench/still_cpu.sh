#!/bin/bash
# CPU of a picture that stands still: the game at its title (and watching a replay) beside
# two bare SDL2 loops, in one run under private Xvfb screens with openbox. A benchmark: it
# prints figures and asserts nothing.
# Usage: [SCREEN=WxH] [RENDERER=opengl|software] bench/still_cpu.sh [BUILD_DIR [SECONDS [REPLAY]]]
#   SCREEN     the Xvfb screen (default 1920x1080): a 1280 x 960 window and fullscreen there;
#              any other screen, fullscreen and the replay watched
#   RENDERER   SDL's render driver for every program (default: SDL's choice, opengl here)
#   BUILD_DIR  a build folder of this tree (default build-bench)
#   SECONDS    measured per phase (default 10)
#   REPLAY     the replay watched fullscreen (default tests/replay/desktop-game.kelr)
# The programs, each a fresh start a phase:
#   plain      bench's bare loop as a plain SDL2 game draws: SDL's logical size scales every
#              draw, 60 tile copies a frame, presented every frame (--plain)
#   bare       bench's bare loop as the game shows its picture (picture_canvas.h), presented
#              every frame
#   game       the game at its title, presenting only changed frames
#   always     the game at its title with KELMO_PRESENT=always
# in a 1280 x 960 window and fullscreen on 1920 x 1080, or fullscreen on another screen and
# then the game watching REPLAY there (at 1x, from its start). CPU is
# utime + stime from /proc/PID/stat. The game's frame log gives its frames and presents a
# second and the spread of its frames' intervals.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath -m "${1:-$top/build-bench}")
seconds=${2:-10}
replay=$(realpath "${3:-$top/tests/replay/desktop-game.kelr}")
renderer=${RENDERER:-}
# shellcheck source=bench_lib.sh
. "$here/bench_lib.sh"
bench_build "$build" kelmo kelmo_bare_loop
game=$build/kelmo
bare=$build/bench/kelmo_bare_loop

# shellcheck source=../tools/lib/window.sh
. "$top/tools/lib/window.sh"

# phase SCREEN NAME MODE: starts the program NAME stands for, brings it to MODE (window or
# fullscreen), measures, and appends "SCREEN MODE NAME SIZE CPU XVFB_CPU FRAMES/s PRESENTS/s
# SPREAD_MS" to $work/cpu.txt.
phase() {
    local screen=$1 name=$2 mode=$3 env=() program=$game args=() before after xb xa from to size
    [ -n "$renderer" ] && env=(SDL_RENDER_DRIVER="$renderer")
    case $name in
    plain) program=$bare env+=(KELMO_BARE_PLAIN=1 KELMO_BARE_TILES=60 KELMO_BARE_GLYPHS=0) ;;
    bare) program=$bare ;;
    always) env+=(KELMO_PRESENT=always KELMO_FRAME_LOG="$work/frames.log") ;;
    game) env+=(KELMO_FRAME_LOG="$work/frames.log") ;;
    watch) env+=(KELMO_FRAME_LOG="$work/frames.log") args=(--watch "$replay") ;;
    esac
    rm -f "$work/frames.log"
    kelmo=$program
    game_args=("${args[@]}")
    start_game "$(dirname "$program")" "${env[@]}"
    game_args=()
    find_window "$game_pid" any
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    if [ "$mode" = window ]; then
        xdotool windowsize "$window" 1280 960
    else
        xdotool key --delay 0 F11
    fi
    # Past the change of size and the pacer timing the display again.
    sleep 1.5
    size=$(client_size "$window")
    from=$(date +%s%N)
    before=$(ticks_of "$game_pid")
    xb=$(ticks_of "$xvfb_pid")
    sleep "$seconds"
    after=$(ticks_of "$game_pid")
    xa=$(ticks_of "$xvfb_pid")
    to=$(date +%s%N)
    kill -0 "$game_pid" 2>/dev/null || fail "the $name ended during the measurement"
    xdotool key --delay 0 Escape
    wait_exit "$game_pid" || fail "the $name did not end cleanly"
    local rates="- - -"
    if [ -s "$work/frames.log" ]; then
        # The frame log's clock is CLOCK_MONOTONIC_RAW, not date's: the last SECONDS before
        # the end of the measurement, counted back from the log's own last frame before Esc.
        rates=$(awk -v s="$seconds" '/^# frequency/ { f = $3 } /^#/ { next } { t[n] = $1; p[n++] = $3 }
            END {
                last = n - 3; first = last
                while (first > 0 && t[last] - t[first - 1] <= s * f) first--
                for (i = first + 1; i <= last; i++) { d = (t[i] - t[i - 1]) * 1000 / f; sum += d; sq += d * d; m++ }
                for (i = first; i <= last; i++) shown += p[i]
                span = (t[last] - t[first]) / f
                mean = sum / m
                printf "%.2f %.2f %.3f", m / span, shown / span, sqrt(sq / m - mean * mean)
            }' "$work/frames.log")
    fi
    awk -v sc="$screen" -v m="$mode" -v n="$name" -v sz="$size" -v p=$((after - before)) -v x=$((xa - xb)) \
        -v hz="$(getconf CLK_TCK)" -v t=$(((to - from) / 1000000)) -v r="$rates" \
        'BEGIN { printf "%s %s %s %s %.2f %.2f %s\n", sc, m, n, sz, 100 * p / hz / (t / 1000), 100 * x / hz / (t / 1000), r }' \
        >>"$work/cpu.txt"
}

: >"$work/cpu.txt"
screen=${SCREEN:-1920x1080}
start_xvfb "${screen}x24"
start_wm
modes="fullscreen"
[ "$screen" = 1920x1080 ] && modes="window fullscreen"
for mode in $modes; do
    for name in plain bare game always; do
        phase "$screen" "$name" "$mode"
    done
done
[ "$screen" = 1920x1080 ] || phase "$screen" watch fullscreen

echo "A still picture under Xvfb with openbox, renderer ${renderer:-as SDL picks}, $seconds s a phase"
printf '  %-10s %-11s %-7s %10s %8s %8s %9s %10s %10s\n' screen mode program window CPU% Xvfb% frames/s presents/s spread-ms
while read -r sc m n sz cpu x fps pps spread; do
    printf '  %-10s %-11s %-7s %10s %8s %8s %9s %10s %10s\n' "$sc" "$m" "$n" "$sz" "$cpu" "$x" "$fps" "$pps" "$spread"
done <"$work/cpu.txt"
awk '{ cpu[$1 " " $2, $3] = $5 }
    END {
        for (k in cpu) { split(k, part, SUBSEP); where[part[1]] = 1 }
        for (w in where) {
            if (cpu[w, "plain"] > 0 && cpu[w, "game"] != "")
                printf "  %-22s game / plain %.3f, game / bare %.3f, always / plain %.2f\n", w,
                    cpu[w, "game"] / cpu[w, "plain"], cpu[w, "game"] / cpu[w, "bare"], cpu[w, "always"] / cpu[w, "plain"]
            if (cpu[w, "watch"] != "")
                printf "  %-22s watching / plain %.3f\n", w, cpu[w, "watch"] / cpu[w, "plain"]
        }
    }' "$work/cpu.txt" | sort
echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"
