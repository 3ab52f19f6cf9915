#!/bin/bash
# CPU of the game while playing, in a 1280x960 window and in fullscreen, beside a bare SDL2
# loop that draws a picture like the game's and shows it as the game does (filling the
# window crisply, platform/desktop/picture_canvas.h), in one run under a private Xvfb with
# openbox as the window manager. A benchmark: it prints figures and asserts nothing.
# Usage: [SCREEN=WxH] [RENDERER=opengl|software] [SCALE=fill|whole] [MODES="1x window fullscreen"] \
#        bench/cpu_play.sh [BUILD_DIR [SECONDS [TILES [GLYPHS]]]]
#   SCREEN     the Xvfb screen (default 1920x1080); fullscreen fills it
#   RENDERER   SDL's render driver for both programs (default: SDL's choice, opengl here)
#   SCALE      KELMO_SCALE for both programs (default: unset, the picture fills)
#   MODES      the phases to run, of 1x, window and fullscreen
#   BUILD_DIR  a build folder of this tree (default build-bench); the script installs
#              what is missing, switches KELMO_BENCH on there and builds the programs
#   SECONDS    measured per phase (default 15)
#   TILES, GLYPHS  the bare loop's tile and glyph copies a frame (default 40 and 11: the
#              falling block, the preview and a stack of eight blocks; "NEXT", "SCORE 0")
# Six phases, each a fresh start: the bare loop and the game sized to 640x480 (1x, for
# reference) and to 1280x960 with xdotool windowsize, then switched to fullscreen with F11. The game is started with
# Z; during the measurement both get a key every 0.4 s (Left, Right, X in turn), and the
# game's block falls. CPU is utime + stime from /proc/PID/stat, the program's and Xvfb's.
# The size each window really had is printed beside its figures.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath -m "${1:-$top/build-bench}")
seconds=${2:-15}
tiles=${3:-40}
glyphs=${4:-11}
screen=${SCREEN:-1920x1080}
renderer=${RENDERER:-}
scale=${SCALE:-}
modes=${MODES:-1x window fullscreen}
# shellcheck source=bench_lib.sh
. "$here/bench_lib.sh"
bench_build "$build" kelmo kelmo_bare_loop
game=$build/kelmo
bare=$build/bench/kelmo_bare_loop

# shellcheck source=../tools/lib/window.sh
. "$top/tools/lib/window.sh"

# phase NAME PROGRAM 1x|window|fullscreen: starts PROGRAM, brings it to that size, measures
# and appends "NAME MODE SIZE PROGRAM_CPU XVFB_CPU" (percent of a core) to $work/cpu.txt.
phase() {
    local name=$1 mode=$3 hz size before after xvfb_before xvfb_after from to i
    kelmo=$2
    local driver=()
    [ -n "$renderer" ] && driver=(SDL_RENDER_DRIVER="$renderer")
    [ -n "$scale" ] && driver+=(KELMO_SCALE="$scale")
    if [ "$name" = game ]; then
        start_game "$(dirname "$kelmo")" "${driver[@]}"
    else
        start_game "$(dirname "$kelmo")" "${driver[@]}" KELMO_BARE_TILES="$tiles" KELMO_BARE_GLYPHS="$glyphs"
    fi
    find_window "$game_pid" any
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    sleep 1.5
    [ "$name" = game ] && xdotool key --delay 0 z
    if [ "$mode" != fullscreen ]; then
        local want=1280
        [ "$mode" = 1x ] && want=640
        # Without --sync: a window that refuses the size would keep it waiting.
        xdotool windowsize "$window" "$want" $((want * 3 / 4))
    else
        xdotool key --delay 0 F11
    fi
    # Past the change of size and the pacer settling again.
    sleep 1.5
    size=$(client_size "$window")
    hz=$(getconf CLK_TCK)
    before=$(ticks_of "$game_pid")
    xvfb_before=$(ticks_of "$xvfb_pid")
    from=$(date +%s%N)
    i=0
    while [ $(($(date +%s%N) - from)) -lt $((seconds * 1000000000)) ]; do
        case $((i++ % 3)) in
        0) xdotool key --delay 0 Left ;;
        1) xdotool key --delay 0 Right ;;
        2) xdotool key --delay 0 x ;;
        esac
        sleep 0.4
    done
    after=$(ticks_of "$game_pid")
    xvfb_after=$(ticks_of "$xvfb_pid")
    to=$(date +%s%N)
    kill -0 "$game_pid" 2>/dev/null || fail "the $name ended during the measurement"
    xdotool key --delay 0 Escape
    wait_exit "$game_pid" || fail "the $name did not end cleanly"
    awk -v n="$name" -v m="$mode" -v s="$size" -v p=$((after - before)) -v x=$((xvfb_after - xvfb_before)) \
        -v hz="$hz" -v t=$(((to - from) / 1000000)) \
        'BEGIN { printf "%s %s %s %.1f %.1f\n", n, m, s, 100 * p / hz / (t / 1000), 100 * x / hz / (t / 1000) }' \
        >>"$work/cpu.txt"
}

start_xvfb "${screen}x24"
start_wm
: >"$work/cpu.txt"
for mode in $modes; do
    phase bare "$bare" "$mode"
    phase game "$game" "$mode"
done

echo "CPU while playing under Xvfb $screen with openbox, renderer ${renderer:-as SDL picks}${scale:+, KELMO_SCALE=$scale}, $seconds s a phase"
echo "  (bare loop: $tiles tiles and $glyphs glyphs a frame, shown as the game shows its picture)"
printf '  %-11s %-10s %10s %10s %10s\n' "" "program" "window" "CPU" "Xvfb CPU"
while read -r name mode size cpu xvfb; do
    printf '  %-11s %-10s %10s %8s %% %8s %%\n' "$mode" "$name" "$size" "$cpu" "$xvfb"
done <"$work/cpu.txt"
awk '{ cpu[$1, $2] = $4; all[$1, $2] = $4 + $5 }
    END {
        split("1x window fullscreen", modes)
        for (m = 1; m <= 3; m++) {
            mode = modes[m]
            if (cpu["bare", mode] > 0)
                printf "  %-11s game / bare loop: %.2f (with Xvfb: %.2f)\n", mode, cpu["game", mode] / cpu["bare", mode],
                    all["game", mode] / all["bare", mode]
        }
    }' "$work/cpu.txt"
echo "  load average: $(cut -d' ' -f1-3 /proc/loadavg)"
