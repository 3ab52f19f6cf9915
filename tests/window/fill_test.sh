#!/bin/bash
# The picture fills the screen, crisp: the game in fullscreen (F11) under a private Xvfb of
# one screen size, with openbox as the window manager, measured from screenshots.
# Usage: fill_test.sh WxH KELMO [RENDERER]
#   RENDERER: SDL's render driver (default: SDL's choice, opengl here)
#
# On the title and on a game screen:
# - the picture fills at least 97 % of the screen's limiting side, 4:3, centred on black
#   (measured from where the field frame's walls and floor land);
# - it is crisp: against the 1x picture blown up nearest-neighbour it keeps at least
#   $crisp_floor of the gradient energy, where the same picture blown up with plain linear
#   filtering keeps less (tools/lib/picture_check.sh); the 1x title comes from the same
#   game's window at 640 x 480, the game screen's from the shot sampled back;
# - at a whole multiple it is pixel for pixel the whole-multiple picture;
# - with KELMO_SCALE=whole it is the largest whole multiple, centred on black bars, and an
#   unknown KELMO_SCALE gives one line on stderr and the filled picture (at 1366x768).
set -u
size=$1
kelmo=$2
renderer=${3:-}
game_folder=$(dirname "$kelmo")
here=$(dirname "$0")
# shellcheck source=../../tools/lib/window.sh
. "$here/../../tools/lib/window.sh"
# shellcheck source=../../tools/lib/picture_check.sh
. "$here/../../tools/lib/picture_check.sh"
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "usage: fill_test.sh WxH KELMO [RENDERER]" >&2; exit 2; }
screen_w=${BASH_REMATCH[1]}
screen_h=${BASH_REMATCH[2]}
name="$size${renderer:+ ($renderer)}"
driver=()
[ -n "$renderer" ] && driver=(SDL_RENDER_DRIVER="$renderer")
# With KELMO_WINDOW_SHOTS naming a folder, the fullscreen shots are kept there.
keep_whole() {
    [ -z "${KELMO_WINDOW_SHOTS:-}" ] || cp "$work/whole.png" "$KELMO_WINDOW_SHOTS/fill-$size${renderer:+-$renderer}-$1.png"
}

title_in() { [ "${window_width}x$window_height" = "$1x$2" ] && title_shown; }
# title_steady W H: the title in a W x H window, the same as in the shot before: the window
# manager and the game are done with the change of size. (Clear $work/before.png first.)
title_steady() {
    title_in "$1" "$2" || return 1
    local steady=1
    [ -f "$work/before.png" ] && [ "$(compare -metric AE "$work/whole.png" "$work/before.png" null: 2>&1)" = 0 ] &&
        steady=0
    cp "$work/whole.png" "$work/before.png"
    return $steady
}
wait_title_steady() {
    rm -f "$work/before.png"
    wait_for "the title, steady, in a $1 x $2 window ($name)" title_steady "$1" "$2"
}
game_up() { title_gone && frame_measure "$work/whole.png"; }

# picture_cut OUT: the picture where picture_fit expects it, cut from the last shot's window.
picture_cut() {
    convert "$work/whole.png" -crop "${picture_width}x$picture_height+$picture_x+$picture_y" +repage "$1"
}

# same_as_blown_up CUT ONE: CUT is ONE blown up by the whole multiple $picture_scale with
# sharp pixels, pixel for pixel.
same_as_blown_up() {
    convert "$2" -scale "$((100 * picture_scale))%" "$work/blown-up.png"
    local differ
    differ=$(compare -metric AE "$1" "$work/blown-up.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "$name: at ${picture_scale}x the picture differs from the 1x one blown up in $differ pixels"
}

# start_fullscreen [VAR=VALUE...]: a new game at its title, switched to fullscreen with F11.
start_fullscreen() {
    start_game "$game_folder" "${driver[@]}" "$@"
    find_window "$game_pid" any
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    wait_for "the title ($name)" title_shown
    xdotool key F11
    wait_title_steady "$screen_w" "$screen_h"
}

start_xvfb "${size}x24"
start_wm
layout_read

# The 1x title, from the game's own window at 640 x 480; a window that opens at 2x shows
# it doubled.
start_game "$game_folder" "${driver[@]}"
find_window "$game_pid" any
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_for "the title ($name)" title_shown
wait_title_steady "$window_width" "$window_height"
if [ "$picture_scale" -gt 1 ]; then
    picture_cut "$work/opening.png"
    opening_scale=$picture_scale
fi
xdotool windowsize "$window" 640 480 || fail "could not resize the window"
wait_title_steady 640 480
cp "$work/window.png" "$work/title-1x.png"
if [ -n "${opening_scale:-}" ]; then
    picture_scale=$opening_scale
    same_as_blown_up "$work/opening.png" "$work/title-1x.png"
    log "$name: the window opens at ${opening_scale}x, the 1x title blown up pixel for pixel"
fi

# Fullscreen, the title.
xdotool key F11
wait_title_steady "$screen_w" "$screen_h"
keep_whole title
cp "$work/whole.png" "$work/title-fill.png"
picture_cut "$work/title-cut.png"
crispness "$work/title-cut.png" "$work/title-1x.png" ||
    fail "$name: the title is blurred: crispness $crisp_ratio, under $crisp_floor (a linear blow-up: $linear_ratio)"
title_crisp=$crisp_ratio
title_linear=$linear_ratio
fill_scale=$picture_scale
[ "$fill_scale" = 0 ] || same_as_blown_up "$work/title-cut.png" "$work/title-1x.png"

# A game screen: where the frame lands gives the picture's size and place.
hold z 0.2
wait_for "the game screen with its frame ($name)" game_up
keep_whole game
fill_share "$screen_w" "$screen_h"
log "$name: frame at x $frame_left-$frame_right, y $frame_top-$frame_bottom: picture ${measured_width} x" \
    "${measured_height} at ($measured_x, $measured_y), $fill_percent % of the limiting side"
awk -v f="$fill_percent" 'BEGIN { exit !(f >= 97) }' ||
    fail "$name: the picture fills $fill_percent % of the limiting side, not 97 %"
awk -v x="$measured_scale_x" -v y="$measured_scale_y" 'BEGIN { d = x / y - 1; exit !(d < 0.01 && d > -0.01) }' ||
    fail "$name: the picture is stretched: ${measured_scale_x}x across, ${measured_scale_y}x down"
# Centred: the bars either side are alike, to the measurement's pixel or two.
awk -v x="$measured_x" -v y="$measured_y" -v w="$measured_width" -v h="$measured_height" \
    -v sw="$screen_w" -v sh="$screen_h" 'BEGIN {
        dx = x - (sw - x - w); dy = y - (sh - y - h)
        exit !(dx <= 3 && dx >= -3 && dy <= 3 && dy >= -3) }' ||
    fail "$name: the picture at ($measured_x, $measured_y) is not centred"
lit=$(lit_outside "$work/whole.png" "$picture_x" "$picture_y" "$picture_width" "$picture_height")
[ "$lit" = 0 ] || fail "$name: $lit pixels lit outside the picture"
picture_cut "$work/game-cut.png"
crispness "$work/game-cut.png" "$work/window.png" ||
    fail "$name: the game screen is blurred: crispness $crisp_ratio, under $crisp_floor (a linear blow-up: $linear_ratio)"
[ "$picture_scale" = 0 ] || same_as_blown_up "$work/game-cut.png" "$work/window.png"
log "$name: fill $fill_percent %, crispness title $title_crisp, game $crisp_ratio" \
    "(linear blow-ups: $title_linear, $linear_ratio)$([ "$fill_scale" = 0 ] || echo ", ${fill_scale}x pixel for pixel")"
xdotool key Escape
expect_exit "$game_pid" 0

# An unknown KELMO_SCALE: one line that names it, and the picture fills.
if [ "$size" = 1366x768 ]; then
    start_fullscreen KELMO_SCALE=sharp
    differ=$(compare -metric AE "$work/whole.png" "$work/title-fill.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "$name: with KELMO_SCALE=sharp the title differs from the filled one in $differ pixels"
    xdotool key Escape
    expect_exit "$game_pid" 0
    errors=$work/game-$((${#game_pids[@]} - 1)).err
    [ "$(wc -l <"$errors")" = 1 ] && grep -q 'KELMO_SCALE=sharp' "$errors" ||
        fail "$name: KELMO_SCALE=sharp did not give one line on stderr: $(cat "$errors")"
    log "$name: KELMO_SCALE=sharp: $(cat "$errors")"
fi

# KELMO_SCALE=whole: today's picture.
picture_rule=whole
start_fullscreen KELMO_SCALE=whole
keep_whole whole
picture_cut "$work/whole-cut.png"
same_as_blown_up "$work/whole-cut.png" "$work/title-1x.png"
lit=$(lit_outside "$work/whole.png" "$picture_x" "$picture_y" "$picture_width" "$picture_height")
[ "$lit" = 0 ] || fail "$name: with KELMO_SCALE=whole, $lit pixels lit outside the ${picture_scale}x picture"
if [ "$fill_scale" != 0 ]; then
    differ=$(compare -metric AE "$work/whole.png" "$work/title-fill.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "$name: at a whole multiple the filled title and the whole one differ in $differ pixels"
fi
log "$name: KELMO_SCALE=whole: ${picture_scale}x at ($picture_x, $picture_y)"
xdotool key Escape
expect_exit "$game_pid" 0
log "PASS: $name"
