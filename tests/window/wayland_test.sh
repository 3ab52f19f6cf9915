#!/bin/bash
# The game as a Wayland client, under a headless sway that the test starts itself (see
# tools/lib/wayland.sh).
# Usage: wayland_test.sh CASE SCALE KELMO KEYS
#   CASE: native (xdg_shell, sharp real pixels, opening size, F11 in and out, a layout
#         switch, Esc), fill (fullscreen on a 1366 x 768 screen at that scale fills it in real
#         pixels, crisp), close (the compositor's close), x11 (the default, and
#         SDL_VIDEODRIVER=x11: an XWayland client)
#   KEYS: the key injector (wayland_keys), whose keymaps name their layout
set -u
case_name=$1
scale=$2
kelmo=$3
keys=$4
here=$(dirname "$0")
# shellcheck source=../../tools/lib/window.sh
. "$here/../../tools/lib/window.sh"
layout_read

# shellcheck source=../../tools/lib/picture_check.sh
. "$here/../../tools/lib/picture_check.sh"
# shellcheck source=../../tools/lib/wayland.sh
. "$here/../../tools/lib/wayland.sh"
wayland_prepare "$kelmo" "$keys"
stop_more() { wayland_stop; }

# shoot_real: the window's content in real pixels to $work/real.png. Where the window is comes
# from the compositor again each time: it may move its window a moment after telling.
shoot_real() {
    local now
    now=$(node) && [ -n "$now" ] && read -r shell nx ny nw nh fullscreen <<<"$now"
    session -- grim -o HEADLESS-1 "$runtime/shot.png" || fail "grim failed"
    convert "$runtime/shot.png" -crop "$((nw * scale))x$((nh * scale))+$((nx * scale))+$((ny * scale))" +repage "$work/real.png"
}

# sharp_blocks: the picture in the last shot is the game's 640 x 480 picture with every
# pixel a uniform block of whole real pixels, at the largest whole multiple that fits.
sharp_blocks() {
    local w=$((nw * scale)) h=$((nh * scale)) m
    m=$((w / 640 < h / 480 ? w / 640 : h / 480))
    [ "$m" -ge 1 ] || return 1
    block=$m
    convert "$work/real.png" -crop "$((640 * m))x$((480 * m))+$(((w - 640 * m) / 2))+$(((h - 480 * m) / 2))" +repage "$work/picture.png"
    convert "$work/picture.png" -sample "640x480!" "$work/picture-1x.png"
    convert "$work/picture-1x.png" -scale "$((100 * m))%" "$work/picture-again.png"
    [ "$(compare -metric AE "$work/picture.png" "$work/picture-again.png" null: 2>&1)" = 0 ] || return 1
    # And it is the title, not a black window: its second line, 17 pixels under its place.
    [ "$(convert "$work/picture-1x.png" -crop "176x16+$layout_title_x+$((layout_title_y + 17))" +repage -fill white +opaque black -format '%[fx:round(mean*w*h)]' info:)" -gt 100 ]
}

title_sharp() {
    shoot_real
    sharp_blocks
}

# type_keys STEP...: one injector run, as a keyboard plugged in, used and unplugged.
type_keys() {
    session -- "$work/wayland_keys" us sleep:600 "$@" sleep:300 || fail "the key injector failed"
}

test_native() {
    start_sway "$scale"
    start_kelmo SDL_VIDEODRIVER=wayland
    wait_node "the window" '[ "$shell" = xdg_shell ]'
    log "window: $shell at $nx,$ny, ${nw}x$nh logical units"
    # The largest whole multiple of 640 x 480 that fits 2560 x 1440 real pixels in the
    # compositor's units, less a title bar: 1x at scale 2 (1280 x 720), 2x at scale 1.
    local want=$((scale == 2 ? 1 : 2))
    [ "${nw}x$nh" = "$((640 * want))x$((480 * want))" ] || fail "opened at ${nw}x$nh, not $((640 * want))x$((480 * want))"
    local i
    for i in $(seq 50); do
        title_sharp && break
        sleep 0.2
    done
    [ "$i" -lt 50 ] || fail "the title is not shown in sharp blocks of real pixels"
    [ "$block" = 2 ] || fail "a game pixel is $block real pixels, not 2"
    log "title: every game pixel a ${block} x $block block of real pixels"

    type_keys F11
    wait_node "fullscreen" '[ "$fullscreen" = 1 ] && [ "$nw" = $((2560 / scale)) ]'
    for i in $(seq 50); do
        title_sharp && [ "$block" = 3 ] && break
        sleep 0.2
    done
    [ "$i" -lt 50 ] || fail "fullscreen does not show the title at 3 real pixels a game pixel"
    log "fullscreen: 3 x 3 real pixels a game pixel"
    type_keys F11
    wait_node "the window again" '[ "$fullscreen" = 0 ] && [ "$nw" = $((640 * want)) ]'

    # A real layout switch while the game plays: new keymaps with named layouts.
    session -- "$work/wayland_keys" de sleep:600 z sleep:300 Left layout:fr sleep:300 Right layout:us sleep:300 Left \
        sleep:300 || fail "the key injector failed"
    sleep 1
    kill -0 "$game_pid" 2>/dev/null || { expect_exit "$game_pid" 0; fail "the game ended at the layout switch"; }
    type_keys Escape
    expect_exit "$game_pid" 0
}

# A laptop's 1366 x 768 screen at scale 2: 2732 x 1536 real pixels, where the picture fills
# the largest 4:3 rectangle, 2048 x 1536 (3.2 real pixels a game pixel). Drawn in real pixels,
# every game pixel's centre reads back exactly, and edges blur over one real pixel at most.
# cut_real: the picture where picture_fit puts it in the last real shot, to $work/cut.png, and
# read back at 1x to $work/cut-1x.png.
cut_real() {
    picture_fit "$((nw * scale))" "$((nh * scale))"
    convert "$work/real.png" -crop "${picture_width}x$picture_height+$picture_x+$picture_y" +repage "$work/cut.png"
    convert "$work/cut.png" -sample 640x480\! "$work/cut-1x.png"
}
title_filled() {
    shoot_real
    cut_real
    [ "$(compare -metric AE "$work/cut-1x.png" "$work/title-1x.png" null: 2>&1)" = 0 ]
}
game_filled() {
    shoot_real
    cut_real
    # The title is gone: none of its yellow is left at its second line's place.
    [ "$(convert "$work/cut-1x.png" -crop "176x16+$layout_title_x+$((layout_title_y + 17))" +repage -fill white \
        -opaque '#FFC800' -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:)" = 0 ] || return 1
    frame_measure "$work/real.png"
}

test_fill() {
    local real_w=$((1366 * scale)) real_h=$((768 * scale)) i
    start_sway "$scale" "${real_w}x$real_h"
    start_kelmo SDL_VIDEODRIVER=wayland
    wait_node "the window" '[ "$shell" = xdg_shell ]'
    for i in $(seq 50); do
        title_sharp && break
        sleep 0.2
    done
    [ "$i" -lt 50 ] || fail "the title is not shown in sharp blocks of real pixels"
    cp "$work/picture-1x.png" "$work/title-1x.png"

    # The injector's keyboard stays plugged in until the fullscreen title is seen: its unplugging
    # takes the focus away, and a game out of focus draws nothing, at its new size neither.
    session -- "$work/wayland_keys" us sleep:600 F11 sleep:60000 &
    local keyboard=$!
    wait_node "fullscreen" '[ "$fullscreen" = 1 ] && [ "$nw" = 1366 ]'
    for i in $(seq 50); do
        title_filled && break
        sleep 0.2
    done
    # The injector runs in a child of the background shell.
    pkill -TERM -P "$keyboard" 2>/dev/null
    wait "$keyboard" 2>/dev/null
    [ "$i" -lt 50 ] || fail "the fullscreen title is not the 1x title read back from ${picture_width}x$picture_height"
    crispness "$work/cut.png" "$work/title-1x.png" ||
        fail "the fullscreen title is blurred: crispness $crisp_ratio, under $crisp_floor (a linear blow-up: $linear_ratio)"
    local title_crisp=$crisp_ratio title_linear=$linear_ratio

    type_keys z
    for i in $(seq 50); do
        game_filled && break
        sleep 0.2
    done
    [ "$i" -lt 50 ] || fail "no game screen with its frame in fullscreen"
    fill_share "$real_w" "$real_h"
    log "frame at x $frame_left-$frame_right, y $frame_top-$frame_bottom real pixels: picture $measured_width x" \
        "$measured_height at ($measured_x, $measured_y), $fill_percent % of the height"
    awk -v f="$fill_percent" 'BEGIN { exit !(f >= 97) }' || fail "the picture fills $fill_percent % of the height, not 97 %"
    local lit
    lit=$(lit_outside "$work/real.png" "$picture_x" "$picture_y" "$picture_width" "$picture_height")
    [ "$lit" = 0 ] || fail "$lit real pixels lit outside the picture"
    crispness "$work/cut.png" "$work/cut-1x.png" ||
        fail "the game screen is blurred: crispness $crisp_ratio, under $crisp_floor (a linear blow-up: $linear_ratio)"
    log "fullscreen ${real_w}x$real_h real pixels: fill $fill_percent %, crispness title $title_crisp, game $crisp_ratio" \
        "(linear blow-ups: $title_linear, $linear_ratio)"
    type_keys Escape
    expect_exit "$game_pid" 0
}

test_close() {
    start_sway "$scale"
    start_kelmo SDL_VIDEODRIVER=wayland
    wait_node "the window" '[ "$shell" = xdg_shell ]'
    sleep 1
    session -- swaymsg '[app_id="kelmo"] kill' >/dev/null || fail "swaymsg kill failed"
    expect_exit "$game_pid" 0
}

test_x11() {
    start_sway "$scale"
    local how
    for how in "" SDL_VIDEODRIVER=x11; do
        start_kelmo $how
        wait_node "the window (${how:-the default})" '[ -n "$shell" ]'
        [ "$shell" = xwayland ] || fail "${how:-the default} made a $shell client, not an XWayland one"
        log "${how:-default}: $shell"
        session -- swaymsg '[class="kelmo"] kill' >/dev/null || fail "swaymsg kill failed"
        expect_exit "$game_pid" 0
    done
}

case "$case_name" in
native | fill | close | x11)
    "test_$case_name"
    log "PASS: $case_name at scale $scale"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
