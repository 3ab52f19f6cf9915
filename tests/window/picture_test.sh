#!/bin/bash
# How the picture reaches the player: the window's opening size, sharp scaling, the picture
# filling a resized window and the screen, in a real window under a private Xvfb (the table of
# screen sizes is fill_test.sh's).
# Usage: picture_test.sh CASE KELMO
# The places of the title and the field frame come from the build's kelmo-replay --layout.
set -u
shopt -s extglob
case_name=$1
kelmo=$2
game_folder=$(dirname "$kelmo")
here=$(dirname "$0")
# shellcheck source=../../tools/lib/window.sh
. "$here/../../tools/lib/window.sh"
# shellcheck source=../../tools/lib/picture_check.sh
. "$here/../../tools/lib/picture_check.sh"

# picture_at W H X Y: the last shot was read with the picture at that size and place (and
# showed the title there, for the callers).
picture_at() {
    [ "${picture_width}x$picture_height+$picture_x+$picture_y" = "$1x$2+$3+$4" ]
}
picture_is() { echo "${picture_width} x $picture_height at ($picture_x, $picture_y)"; }

# bars_black: everything of the window outside the picture is black.
bars_black() {
    local lit
    lit=$(convert "$work/whole.png" -alpha off -fill black \
        -draw "rectangle $picture_x,$picture_y $((picture_x + picture_width - 1)),$((picture_y + picture_height - 1))" \
        -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:)
    [ "$lit" = 0 ]
}

# title_in W H: the last shot is of a W x H window that shows the title.
title_in() {
    [ "${window_width}x$window_height" = "$1x$2" ] && title_shown
}

# resize W H: asks for a new window size and waits until the title fills it.
resize() {
    xdotool windowsize "$window" "$1" "$2" || fail "could not resize the window"
    wait_for "the title filling a $1 x $2 window" title_fills "$1" "$2"
}

# frame_in W H: the last shot is of a W x H window that shows the field frame's left wall
# (no block ever covers it).
frame_in() {
    [ "${window_width}x$window_height" = "$1x$2" ] || return 1
    local wall=${layout_cell}x$layout_field_frame_height
    convert "$game_folder/Bitmap/FieldFrame.png" -alpha off -crop "$wall+0+0" +repage "$work/wall-want.png"
    convert "$work/window.png" -crop "$wall+$layout_field_frame_x+$layout_field_frame_y" +repage "$work/wall-shown.png"
    [ "$(compare -metric AE "$work/wall-shown.png" "$work/wall-want.png" null: 2>&1)" = 0 ]
}

test_opening_large() {
    start_xvfb 1920x1080x24
    start_game "$game_folder"
    find_window "$game_pid" 1280x960
    wait_for "the title" title_shown
    picture_at 1280 960 0 0 || fail "picture $(picture_is) in the 1280 x 960 window"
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
    note_title_box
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

# A resized window: the picture fills the largest 4:3 rectangle, centred on black bars,
# between whole multiples too (the title is read back from there).
test_resize() {
    start_xvfb 1920x1080x24
    start_game "$game_folder"
    find_window "$game_pid" 1280x960
    wait_for "the title" title_shown
    note_title_box
    resize 1300 1000
    picture_at 1300 975 0 12 || fail "picture $(picture_is) in the 1300 x 1000 window"
    bars_black || fail "the bars around the picture are not black"
    keep_shot resized-1300x1000
    resize 700 500
    picture_at 667 500 16 0 || fail "picture $(picture_is) in the 700 x 500 window"
    bars_black || fail "the bars around the picture are not black"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

# fullscreen_is YES|NO: waits until the window is (or is no longer) the whole screen, with the
# picture filling its height in the middle (or back to the 1280 x 960 window).
fullscreen_is() {
    if [ "$1" = yes ]; then
        wait_for "fullscreen" title_fills 1920 1080
        picture_at 1440 1080 240 0 || fail "fullscreen picture $(picture_is)"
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
    note_title_box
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

# A screen smaller than the picture (a handheld's 480 x 320): the whole picture scaled down
# to fit, centred and smoothed. shoot_small takes the screen and cuts the picture out of it
# at the size the window shows it, into $work/small.png; $small_scale is that size's
# fraction of 640 x 480.
shoot_small() {
    window_geometry
    import -window root "$work/screen.png" || fail "screenshot failed"
    local w=$window_width h=$window_height
    small_width=$(((640 * h + 479) / 480))
    small_height=$h
    if [ $((640 * h)) -gt $((480 * w)) ]; then
        small_width=$w
        small_height=$(((480 * w + 639) / 640))
    fi
    small_x=$((window_x + (w - small_width) / 2))
    small_y=$((window_y + (h - small_height) / 2))
    convert "$work/screen.png" -crop "${small_width}x$small_height+$small_x+$small_y" +repage "$work/small.png"
}

# scaled_like_game IMAGE OUT: the 640 x 480 IMAGE scaled to the picture's size on screen as
# the game's smooth filtering does it: each pixel's centre mapped back into the picture and
# read between its nearest four pixels.
scaled_like_game() {
    local scale
    scale=$(awk -v w="$window_width" -v h="$window_height" 'BEGIN { a = w / 640; b = h / 480; print (a < b ? a : b) }')
    convert "$1" -alpha off -virtual-pixel black -interpolate bilinear -filter point \
        -define distort:viewport="${small_width}x$small_height+0+0" -distort SRT "0,0 $scale 0 0,0" "$2"
}

# region_matches NAME X Y W H: the rectangle of the 640 x 480 picture (shrunk by a pixel on
# each side, so blocks next to it do not count) looks on screen as the reference picture
# $work/reference.png scaled down: normalised cross-correlation of at least 0.9.
region_matches() {
    local sx=$((($2 * small_width + 639) / 640 + 1)) sy=$((($3 * small_height + 479) / 480 + 1))
    local sw=$(($4 * small_width / 640 - 2)) sh=$(($5 * small_height / 480 - 2))
    scaled_like_game "$work/reference.png" "$work/reference-small.png"
    convert "$work/reference-small.png" -crop "${sw}x$sh+$sx+$sy" +repage -colorspace gray "$work/$1-want.png"
    convert "$work/small.png" -crop "${sw}x$sh+$sx+$sy" +repage -colorspace gray "$work/$1-shown.png"
    local ncc
    ncc=$(compare -metric NCC "$work/$1-shown.png" "$work/$1-want.png" null: 2>&1)
    log "$1: correlation $ncc"
    awk -v n="$ncc" 'BEGIN { exit !(n >= 0.9) }'
}

# title_lines_readable: the title's three lines (yellow, 17 pixels apart from the title's
# place) on screen look like the same text drawn by the game's font and scaled down the same
# way.
title_lines_readable() {
    local line lines=("      Kelmo_v2.2" "*PUSH Z KEY TO START!*" "*PUSH ESC KEY TO EXIT*") y=$layout_title_y x text
    convert -size 640x480 xc:black "$work/reference.png"
    for line in "${lines[@]}"; do
        text=${line##+( )}
        x=$((layout_title_x + layout_text_cell_width * (${#line} - ${#text})))
        render_text "$text" "$work/line.png"
        convert "$work/reference.png" "$work/line.png" -geometry "+$x+$y" -composite "$work/reference.png"
        y=$((y + 17))
    done
    region_matches title "$layout_title_x" "$layout_title_y" $((22 * layout_text_cell_width)) 51
}

test_small_screen() {
    start_xvfb 480x320x24
    start_wm
    start_game "$game_folder"
    find_window "$game_pid" any
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    local i
    for i in $(seq 50); do
        # The window manager may still be fitting the window to the screen.
        find_window "$game_pid" any
        shoot_small
        [ "$small_width" -le 480 ] && [ "$small_height" -le 320 ] && title_lines_readable && break
        sleep 0.2
    done
    [ "$i" -lt 50 ] || fail "no readable title in the $window_width x $window_height window"
    # The whole picture is on the screen, about two thirds of its size.
    [ "$small_x" -ge 0 ] && [ "$small_y" -ge 0 ] && [ $((small_x + small_width)) -le 480 ] &&
        [ $((small_y + small_height)) -le 320 ] ||
        fail "the ${small_width}x$small_height picture at ($small_x, $small_y) runs off the 480 x 320 screen"
    # (The window manager's title bar takes its share of the 320 rows.)
    [ "$small_height" -ge 288 ] || fail "the picture is only ${small_width}x$small_height"
    cp "$work/small.png" "$work/window.png"
    keep_shot small-title

    hold z 0.2
    local fx=$layout_field_frame_x fy=$layout_field_frame_y fw=$layout_field_frame_width fh=$layout_field_frame_height
    local c=$layout_cell
    convert -size 640x480 xc:black "$game_folder/Bitmap/FieldFrame.png" -geometry "+$fx+$fy" -composite "$work/reference.png"
    local walls=0
    for i in $(seq 50); do
        shoot_small
        region_matches left_wall "$fx" "$fy" "$c" "$fh" && region_matches right_wall $((fx + fw - c)) "$fy" "$c" "$fh" &&
            region_matches floor "$fx" $((fy + fh - c)) "$fw" "$c" && walls=1 && break
        sleep 0.2
    done
    [ "$walls" = 1 ] || fail "the well's frame is not whole on the screen"
    cp "$work/small.png" "$work/window.png"
    keep_shot small-game
    xdotool key Escape
    expect_exit "$game_pid" 0
}

case "$case_name" in
opening_large | opening_small | sharp_2x | resize | fullscreen | small_screen)
    layout_read
    "test_$case_name"
    log "PASS: $case_name"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
