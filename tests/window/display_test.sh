#!/bin/bash
# A display that hangs up as the game connects (an X server resetting as its last client
# leaves), played by a display of the test's own (hangup_display.py) in front of a private
# Xvfb: the game tries again and opens its window, or, when the display never answers,
# ends with its one line, never killed by SIGPIPE (status 141) and never silently; nor does
# a pipe whose reader has gone end the game by SIGPIPE.
# Usage: display_test.sh KELMO
set -u
kelmo=$1
game_folder=$(dirname "$kelmo")
here=$(dirname "$0")
# shellcheck source=../../tools/lib/window.sh
. "$here/../../tools/lib/window.sh"

standin_pid=
stop_more() {
    [ -z "$standin_pid" ] || kill "$standin_pid" 2>/dev/null || true
}

# start_standin HANGUPS: the stand-in in front of our Xvfb; its display to $standin_display.
start_standin() {
    stop_more
    rm -f "$work/standin.number" "$work/standin.log"
    python3 "$here/hangup_display.py" "$1" "$DISPLAY" "$work/standin.number" "$work/standin.log" \
        2>"$work/standin.err" &
    standin_pid=$!
    local i
    for i in $(seq 50); do
        [ -s "$work/standin.number" ] && break
        kill -0 "$standin_pid" 2>/dev/null || fail "the stand-in display did not start: $(cat "$work/standin.err")"
        sleep 0.1
    done
    standin_display=:$(cat "$work/standin.number")
}

start_xvfb
# Each row: the connections the stand-in hangs up, and whether the game then opens its
# window (else: its one line and status 255).
rows=("2|window" "4|window" "1000|line")
for row in "${rows[@]}"; do
    hangups=${row%|*}
    want=${row#*|}
    start_standin "$hangups"
    start_game "$game_folder" DISPLAY="$standin_display"
    if [ "$want" = window ]; then
        find_window "$game_pid"
        wait_for "the title" title_shown
        xdotool key Escape
        expect_exit "$game_pid" 0
        log "$hangups hung up: the window opened after $(grep -c . "$work/standin.log") connections"
    else
        status=0
        wait_exit "$game_pid" || status=$?
        errors=$(cat "$work/game-$((${#game_pids[@]} - 1)).err")
        [ "$status" = 255 ] || fail "a display that never answers ends the game with status $status: $errors"
        [ "$(printf '%s\n' "$errors" | wc -l)" = 1 ] && grep -q "^kelmo: no display: tried [0-9]* times; " <<<"$errors" ||
            fail "a display that never answers gets not one line: '$errors'"
        tries=$(grep -c . "$work/standin.log")
        [ "$tries" -gt 1 ] || fail "the game tried the display only once"
        log "always hung up: $tries connections, then: $errors"
    fi
done
# A write to a pipe nobody reads fails as a write: --help into a pipe whose reader has gone
# ends with status 1, not with SIGPIPE.
status=$(python3 -c 'import os, subprocess, sys
read, write = os.pipe()
os.close(read)
print(subprocess.run([sys.argv[1], "--help"], stdout=write, stderr=subprocess.DEVNULL).returncode)' "$kelmo")
[ "$status" = 1 ] || fail "--help into a closed pipe ends with $status (negative: killed by that signal), not 1"
log "PASS: display hang-up"
