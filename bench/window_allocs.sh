#!/bin/bash
# Heap allocations a frame of the real game in its window, under a private Xvfb: starts
# kelmo_window_allocs, starts a game with Z, plays it with held keys for a while (blocks
# move, turn, fall and lock), quits with Esc and prints the figures the program reports.
# Usage: window_allocs.sh BUILD/bench/kelmo_window_allocs [SECONDS [VAR=VALUE...]]
#   SECONDS of play, 20 by default; the VAR=VALUE pairs go to the program's environment
#   (SDL_RENDER_DRIVER=software, for one).
# Needs what the real-window tests need: Xvfb, xdotool, x11-utils and ImageMagick.
set -u
kelmo=$(realpath "$1")
seconds=${2:-20}
shift $(($# < 2 ? $# : 2))
here=$(dirname "$0")
# shellcheck source=../tools/lib/window.sh
. "$here/../tools/lib/window.sh"
# The title is found where the build's kelmo-replay says it is.
layout_command=("$(dirname "$(dirname "$kelmo")")/tools/replay/kelmo-replay")

start_xvfb
# The program prints its figures on its standard output at exit.
start_game "$(dirname "$kelmo")" "$@" >"$work/figures.txt"
find_window "$game_pid"
wait_for "the title" title_shown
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
echo "Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null), ${seconds} s of play in $round rounds of keys"
cat "$work/figures.txt"
