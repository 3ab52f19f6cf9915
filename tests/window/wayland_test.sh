#!/bin/bash
# The game as a Wayland client, under a headless sway that the test starts itself (see
# tools/lib/wayland.sh).
# Usage: wayland_test.sh CASE SCALE KELMO KEYS
#   CASE: native (xdg_shell, sharp real pixels, opening size, F11 in and out, a layout
#         switch, Esc), close (the compositor's close), x11 (the default, and SDL_VIDEODRIVER=x11:
#         an XWayland client)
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

# shellcheck source=../../tools/lib/wayland.sh
. "$here/../../tools/lib/wayland.sh"
wayland_prepare "$kelmo" "$keys"
stop_more() { wayland_stop; }

# shoot_real: the window's content in real pixels to $work/real.png.
shoot_real() {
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
native | close | x11)
    "test_$case_name"
    log "PASS: $case_name at scale $scale"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
