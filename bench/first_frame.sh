#!/bin/bash
# First-frame delay with hostile image files: the time from starting the program to its
# first present, for a bare SDL2 program that loads the shipped images, the game with the
# shipped images, and the game with each kind of bad file in place of all five images.
# A figure, not a test: the goal is that no image file delays the first frame by more than
# 0.5 s over the shipped set.
#
#   bench/first_frame.sh BUILD_BENCH [RUNS]
#
# BUILD_BENCH is a build with -DKELMO_BENCH=ON and -DBUILD_TESTING=ON (the game, the bare
# program and the window tests' helper). Each case runs RUNS times (default 5); the median
# is shown in ms.
set -u
bench_build=$(cd "$1" && pwd)
runs=${2:-5}
kelmo=$bench_build/kelmo
bare=$bench_build/bench/kelmo_bare_first_frame
helper=$bench_build/tests/window/window_helper
here=$(cd "$(dirname "$0")" && pwd)
game_folder=$(dirname "$kelmo")
# shellcheck source=../tools/lib/window.sh
. "$here/../tools/lib/window.sh"


# first_present_ms PROGRAM FOLDER: ms from the start to the first present, one run.
first_present_ms() {
    local program=$1 folder=$2 t0 first
    rm -f "$work/frames.log" "$work/bare.out"
    t0=$("$helper" clock)
    if [ "$program" = bare ]; then
        (cd "$folder" && exec "$bare" >"$work/bare.out" 2>/dev/null) &
        game_pid=$!
        game_pids+=("$game_pid")
    else
        start_game "$folder" KELMO_FRAME_LOG="$work/frames.log"
    fi
    find_window "$game_pid"
    sleep 1
    xdotool key Escape
    wait_exit "$game_pid" >/dev/null
    if [ "$program" = bare ]; then
        first=$(head -n1 "$work/bare.out")
    else
        first=$(awk '!/^#/ { print $1; exit }' "$work/frames.log")
    fi
    echo $(((first - t0) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# measure LABEL PROGRAM FOLDER
measure() {
    local i ms
    ms=$(for i in $(seq "$runs"); do first_present_ms "$2" "$3"; done | median)
    printf '%-28s %6s ms\n' "$1" "$ms"
}

start_xvfb
mkdir -p "$work/shipped"
cp -r "$game_folder/Bitmap" "$work/shipped/"
cp -r "$game_folder/fonts" "$work/shipped/" 2>/dev/null
measure "bare SDL2, shipped images" bare "$work/shipped"
measure "game, shipped images" game "$work/shipped"
for kind in header_huge valid_huge at_caps; do
    folder=$work/$kind
    mkdir -p "$folder/Bitmap"
    for image in "$game_folder"/Bitmap/*; do
        name=$(basename "$image")
        python3 "$here/../tests/window/hostile_image.py" "$kind" "$image" "$folder/Bitmap/$name"
    done
    measure "game, all five $kind" game "$folder"
done
