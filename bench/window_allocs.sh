#!/bin/bash
# Heap allocations a frame of the real game in its window, under a private Xvfb: starts
# kelmo_window_allocs, starts a game with Z, plays it with held keys for a while (blocks
# move, turn, fall and lock), quits with Esc and prints the figures the program reports.
# Usage: [WINDOW=WxH] window_allocs.sh BUILD/bench/kelmo_window_allocs [SECONDS [VAR=VALUE...]]
#   SECONDS of play, 20 by default; the VAR=VALUE pairs go to the program's environment
#   (SDL_RENDER_DRIVER=software, for one). WINDOW resizes the window at the title, on a
#   screen twice its size (else 1024 x 768): 1024x768 shows the picture between whole
#   multiples, on its canvas.
# Needs what the real-window tests need: Xvfb, xdotool, x11-utils and ImageMagick.
set -u
kelmo=$(realpath "$1")
seconds=${2:-20}
shift $(($# < 2 ? $# : 2))
here=$(dirname "$0")
# shellcheck source=../tools/lib/window.sh
. "$here/../tools/lib/window.sh"
# The title is found where the build's kelmo-replay says it is.
layout_command=("$(kelmo_replay_program "$(dirname "$(dirname "$kelmo")")")")

size=${WINDOW:-}
[ -z "$size" ] || [[ $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || fail "WINDOW must be WxH, not $size"
# The window keeps its top left corner when it grows: room for it wherever it opened.
screen=1024x768
[ -z "$size" ] || screen=$((2 * ${size%x*}))x$((2 * ${size#*x}))
start_xvfb "${screen}x24"
# The program prints its figures on its standard output at exit.
start_game "$(dirname "$kelmo")" "$@" >"$work/figures.txt"
find_window "$game_pid" "$([ -n "$size" ] && echo any || echo 640x480)"
wait_for "the title" title_shown
if [ -n "$size" ]; then
    xdotool windowsize "$window" "${size%x*}" "${size#*x}" || fail "could not resize the window"
    title_in() { [ "${window_width}x$window_height" = "$size" ] && title_shown; }
    wait_for "the title in the $size window" title_in
fi
xdotool key --delay 0 z
wait_for "the title to go" title_gone

# A player's round of keys, over and over: slides both ways, turns, a soft drop, a wait.
end=$((SECONDS + seconds))
round=0
while [ "$SECONDS" -lt "$end" ]; do
    hold Left 0.4
    xdotool key --delay 0 z
    sleep 0.3
    hold Down 0.3
    hold Right 0.6
    xdotool key --delay 0 x
    sleep 0.8
    hold Down 0.5
    round=$((round + 1))
done
xdotool key Escape
wait_exit "$game_pid" || fail "the program did not end cleanly"
echo "Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null), a ${size:-640x480} window, ${seconds} s of play in $round rounds of keys"
cat "$work/figures.txt"
