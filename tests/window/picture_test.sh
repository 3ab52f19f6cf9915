#!/bin/bash
# How the picture reaches the player: the window's opening size, sharp whole-multiple
# scaling, resizing and fullscreen, in a real window under a private Xvfb.
# Usage: picture_test.sh CASE KELMO
set -u
case_name=$1
kelmo=$2
game_folder=$(dirname "$kelmo")
here=$(dirname "$0")
# shellcheck source=../../tools/lib/window.sh
. "$here/../../tools/lib/window.sh"

# picture_at SCALE X Y: the last shot shows the picture at that whole multiple and place.
picture_at() {
    [ "$picture_scale" = "$1" ] && [ "$picture_x" = "$2" ] && [ "$picture_y" = "$3" ]
}

# bars_black: everything of the window outside the picture is black.
bars_black() {
    local w=$((640 * picture_scale)) h=$((480 * picture_scale)) lit
    lit=$(convert "$work/whole.png" -alpha off -fill black -draw "rectangle $picture_x,$picture_y $((picture_x + w - 1)),$((picture_y + h - 1))" \
        -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:)
    [ "$lit" = 0 ]
}

# title_in W H: the last shot is of a W x H window that shows the title.
title_in() {
    [ "${window_width}x$window_height" = "$1x$2" ] && title_shown
}

# resize W H: asks for a new window size and waits until the title shows in it.
resize() {
    xdotool windowsize "$window" "$1" "$2" || fail "could not resize the window"
    wait_for "the title in a $1 x $2 window" title_in "$1" "$2"
}

# frame_in W H: the last shot is of a W x H window that shows the field frame's left wall
# (no block ever covers it).
frame_in() {
    [ "${window_width}x$window_height" = "$1x$2" ] || return 1
    convert "$game_folder/Bitmap/FieldFrame.png" -alpha off -crop 16x336+0+0 +repage "$work/wall-want.png"
    convert "$work/window.png" -crop 16x336+224+80 +repage "$work/wall-shown.png"
    [ "$(compare -metric AE "$work/wall-shown.png" "$work/wall-want.png" null: 2>&1)" = 0 ]
}

test_opening_large() {
    start_xvfb 1920x1080x24
    start_game "$game_folder"
    find_window "$game_pid" 1280x960
    wait_for "the title" title_shown
    picture_at 2 0 0 || fail "picture at ${picture_scale}x ($picture_x, $picture_y) in the 1280 x 960 window"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

test_opening_small() {
    start_xvfb 1024x768x24
    start_game "$game_folder"
    find_window "$game_pid" 640x480
    wait_for "the title" title_shown
    xdotool key Escape
    expect_exit "$game_pid" 0
}

# The 2x picture is the 1x picture with every pixel a sharp 2 x 2 block, on the title (text)
# and on the game screen (images).
test_sharp_2x() {
    start_xvfb 1920x1080x24
    start_game "$game_folder"
    find_window "$game_pid" 1280x960
    wait_for "the title" title_shown
    cp "$work/whole.png" "$work/title-2x.png"
    keep_shot title-2x
    resize 640 480
    convert "$work/whole.png" -scale 200% "$work/title-1x-doubled.png"
    local differ
    differ=$(compare -metric AE "$work/title-2x.png" "$work/title-1x-doubled.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "the 2x title differs from the 1x title doubled in $differ pixels"

    resize 1280 960
    hold z 0.2
    wait_for "the field frame at 2x" frame_in 1280 960
    keep_shot game-2x
    convert "$work/whole.png" -sample 50% -scale 200% "$work/game-blocks.png"
    differ=$(compare -metric AE "$work/whole.png" "$work/game-blocks.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "the 2x game screen is not made of sharp 2 x 2 blocks ($differ pixels differ)"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

test_resize() {
    start_xvfb 1920x1080x24
    start_game "$game_folder"
    find_window "$game_pid" 1280x960
    wait_for "the title" title_shown
    resize 1300 1000
    picture_at 2 10 20 || fail "picture at ${picture_scale}x ($picture_x, $picture_y) in the 1300 x 1000 window"
    bars_black || fail "the bars around the picture are not black"
    keep_shot resized-1300x1000
    resize 700 500
    picture_at 1 30 10 || fail "picture at ${picture_scale}x ($picture_x, $picture_y) in the 700 x 500 window"
    bars_black || fail "the bars around the picture are not black"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

# fullscreen_is YES|NO: waits until the window is (or is no longer) the whole screen, with the
# picture at 2x in its middle (or back to the 1280 x 960 window).
fullscreen_is() {
    if [ "$1" = yes ]; then
        wait_for "fullscreen" title_in 1920 1080
        picture_at 2 320 60 || fail "fullscreen picture at ${picture_scale}x ($picture_x, $picture_y)"
        bars_black || fail "the bars around the fullscreen picture are not black"
    else
        wait_for "the window again" title_in 1280 960
    fi
}

test_fullscreen() {
    start_xvfb 1920x1080x24
    start_wm
    start_game "$game_folder"
    find_window "$game_pid" any
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    wait_for "the title" title_shown
    xdotool key F11
    fullscreen_is yes
    keep_shot fullscreen
    xdotool key F11
    fullscreen_is no
    xdotool key alt+Return
    fullscreen_is yes
    xdotool key alt+Return
    fullscreen_is no
    # The keys belong to the window: the game is still at its title.
    title_shown || fail "the title went away"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

case "$case_name" in
opening_large | opening_small | sharp_2x | resize | fullscreen)
    "test_$case_name"
    log "PASS: $case_name"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
