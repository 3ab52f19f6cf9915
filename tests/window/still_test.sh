#!/bin/bash
# A picture that stands still is presented once, in a real window under a private Xvfb (with
# openbox, for fullscreen). Read from the game's frame log, not from the clock's intervals:
# at the title every frame runs and none is presented once the first ones are; a window
# resized, made fullscreen, or covered and uncovered has the same picture presented again,
# and a key that changes the picture has it presented. Screenshots show the right picture
# after each. The game runs with a KELMO_PRESENT it does not know, which it names in one line
# and takes as the default; then, with KELMO_PRESENT=always, every frame at the title is
# presented.
# Usage: still_test.sh KELMO WINDOW_HELPER
set -u
kelmo=$1
helper=$2
game_folder=$(dirname "$kelmo")
here=$(dirname "$0")
# shellcheck source=../../tools/lib/window.sh
. "$here/../../tools/lib/window.sh"

# frames FROM TO [1|0]: frames of the log that ended between FROM and TO (the helper's clock,
# ns); with 1 only those presented, with 0 only those not.
frames() {
    awk -v from="$1" -v to="$2" -v only="${3:-}" '/^#/ { next }
        $1 >= from && $1 <= to && (only == "" || $3 == only) { n++ } END { print n + 0 }' "$work/frames.log"
}

title_in() { [ "${window_width}x$window_height" = "$1x$2" ] && title_shown; }

# step NAME: the clock now, as $t_NAME.
step() { printf -v "t_$1" '%s' "$("$helper" clock)"; }

start_xvfb 1920x1080x24
start_wm
layout_read
start_game "$game_folder" KELMO_FRAME_LOG="$work/frames.log" KELMO_PRESENT=$'some\ttimes'
find_window "$game_pid" any
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_for "the title" title_shown
# Past the pacer's timing of the display, which presents every frame.
sleep 1.5
step still
sleep 3
step resize
xdotool windowsize "$window" 1300 1000 || fail "could not resize the window"
wait_for "the title in the 1300 x 1000 window" title_in 1300 1000
sleep 1
step full
xdotool key F11
wait_for "the title filling the screen" title_in 1920 1080
sleep 1
step cover
window_geometry
"$helper" cover "$window_x" "$window_y" "$window_width" "$window_height" 300 || fail "could not cover the window"
sleep 0.5
# One shot, no retries: the window was painted over and must have been drawn again.
shoot
keep_shot uncovered
title_shown || fail "the uncovered window does not show the title"
sleep 1
step key
hold z 0.2
wait_for "the game screen" frame_corner_shown
step end
xdotool key Escape
expect_exit "$game_pid" 0
[ -s "$work/frames.log" ] || fail "no frame log written"

ran=$(frames "$t_still" "$t_resize")
shown=$(frames "$t_still" "$t_resize" 1)
log "at the title for 3 s: $ran frames run, $shown presented"
[ "$ran" -ge 170 ] || fail "only $ran frames ran in 3 s at the title"
[ "$shown" = 0 ] || fail "$shown frames presented while the title stood still"
for pair in resize:full full:cover cover:key; do
    from=t_${pair%:*}
    to=t_${pair#*:}
    shown=$(frames "${!from}" "${!to}" 1)
    log "${pair%:*}: $(frames "${!from}" "${!to}") frames, $shown presented"
    [ "$shown" -ge 1 ] || fail "nothing presented after the ${pair%:*}"
    # Then still again (after fullscreen the pacer times the display anew, presenting every
    # frame for a moment).
    late=$(frames $((${!to} - 400000000)) "${!to}" 1)
    [ "$late" = 0 ] || fail "$late frames presented in the last 0.4 s after the ${pair%:*}, the picture standing still"
done
shown=$(frames "$t_key" "$t_end" 1)
log "Z: $shown frames presented"
[ "$shown" -ge 1 ] || fail "the game screen was never presented"
errors=$work/game-0.err
[ "$(cat "$errors")" = "kelmo: KELMO_PRESENT=some?times is neither 'changed' nor 'always'; presenting changed frames" ] ||
    fail "stderr is not the one line about KELMO_PRESENT: $(cat "$errors")"

rm -f "$work/frames.log"
start_game "$game_folder" KELMO_FRAME_LOG="$work/frames.log" KELMO_PRESENT=always
find_window "$game_pid" any
wait_for "the title" title_shown
sleep 1
step always
sleep 1
step always_end
xdotool key Escape
expect_exit "$game_pid" 0
ran=$(frames "$t_always" "$t_always_end")
shown=$(frames "$t_always" "$t_always_end" 1)
log "KELMO_PRESENT=always at the title: $ran frames run, $shown presented"
[ "$ran" -ge 50 ] && [ "$shown" = "$ran" ] || fail "with KELMO_PRESENT=always, $shown of $ran frames presented"
log "PASS: still"
