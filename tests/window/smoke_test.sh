#!/usr/bin/env bash
# Real-window smoke test of the Windows game under Wine and a private Xvfb: the title in a
# screenshot, Z alone enters the game (the field frame drawn), Esc exits 0, the window
# manager's close request exits 0, and a second copy exits -1 (status 255) while the first
# goes on.
#
#   tools/windows/smoke-test.sh GAME_FOLDER [SHOTS_FOLDER]
#
# GAME_FOLDER is an unpacked player's folder (build.sh makes one). The screenshots of the
# title and of the game go to SHOTS_FOLDER when given. Runs in the Wine prefix
# $KELMO_WINEPREFIX (default: a wineprefix folder beside GAME_FOLDER's package folder), in
# a Wine session of its own: any server of that prefix is stopped first.
#
# Needs wine64, Xvfb, xdotool, xdpyinfo, ImageMagick, and g++ with the X11 headers for the
# small close-request helper (or KELMO_WINDOW_HELPER naming a built tests/window/window_helper).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
folder=$(realpath -m "${1:?usage: smoke-test.sh GAME_FOLDER [SHOTS_FOLDER]}")
shots=${2:+$(realpath -m "$2")}
[[ -f $folder/kelmo.exe ]] || { echo "no kelmo.exe in $folder" >&2; exit 2; }

# shellcheck source-path=SCRIPTDIR
. "$here/wine_lib.sh"
# shellcheck source=SCRIPTDIR/../lib/window.sh
. "$repo/tools/lib/window.sh"

# ImageMagick from Debian by its full path: a convert earlier in PATH may be something else.
# As functions these take the library's calls too.
im() {
    local tool=$1
    shift
    if [[ -x /usr/bin/$tool ]]; then "/usr/bin/$tool" "$@"; else command "$tool" "$@"; fi
}
convert() { im convert "$@"; }
import() { im import "$@"; }
compare() { im compare "$@"; }

# Wine is slower to show a window, to answer and to end than the game on Linux.
# Wine gives its windows the program's process id, and more windows than the game's own.
window_search=(--all --onlyvisible --name '^Kelmo$')
window_tries=300
exit_tries=200
wait_tries=100

passed=0
if [[ -n $shots ]]; then
    mkdir -p "$shots" || exit 2
    export KELMO_WINDOW_SHOTS=$shots
fi

stop_more() { wine_down; }

on_fail() {
    if [[ -f $work/window.png ]]; then
        local keep=${shots:-${TMPDIR:-/tmp}}
        mkdir -p "$keep" && cp "$work/window.png" "$keep/failed-window.png" &&
            log "last screenshot: $keep/failed-window.png"
    fi
}

helper_ready() {
    helper=${KELMO_WINDOW_HELPER:-}
    if [[ -z $helper ]]; then
        helper=$work/window_helper
        "${CXX:-c++}" -O1 -o "$helper" "$repo/tests/window/window_helper.cpp" -lX11 2>"$work/helper.log" || {
            cat "$work/helper.log" >&2
            fail "cannot build the close-request helper (packages g++, libx11-dev)"
        }
    fi
}

# Starts the game from its folder, as a player double-clicking it; its pid goes to $game_pid.
# It takes no arguments, unlike the library's: the folder is always the same one.
start_game() {
    (cd "$folder" && exec "$wine64" ./kelmo.exe) </dev/null >/dev/null 2>"$work/game-${#game_pids[@]}.err" &
    game_pid=$!
    game_pids+=("$game_pid")
}

pass() {
    log "ok: $*"
    passed=$((passed + 1))
}

# With no window manager Wine hands the keyboard to the window under the pointer.
after_window() { xdotool mousemove --window "$window" 320 240; }

# ------------------------------------------------------------------ the cases
convert "$folder/Bitmap/FieldFrame.png" -alpha off -crop 16x16+0+0 +repage "$work/frame-corner.png" ||
    fail "cannot read $folder/Bitmap/FieldFrame.png"
helper_ready
start_xvfb
wine_up "${KELMO_WINEPREFIX:-$(dirname "$(dirname "$folder")")/wineprefix}" || fail "Wine did not start"

start_at_title
keep_shot title
pass "the title is shown"

# title_in W H: the last shot is of a W x H window that shows the title.
title_in() { [ "${window_width}x$window_height" = "$1x$2" ] && title_shown; }
xdotool windowsize "$window" 800 600 || fail "could not resize the window"
wait_for "the title in the 800 x 600 window" title_in 800 600
[ "$picture_scale $picture_x $picture_y" = "1 80 60" ] ||
    fail "picture at ${picture_scale}x ($picture_x, $picture_y) in the 800 x 600 window"
pass "a resized window shows the picture centred"
xdotool key F11
wait_for "fullscreen" title_in 1024 768
keep_shot fullscreen
xdotool key F11
wait_for "the window again" title_in 800 600
pass "F11 enters fullscreen and leaves it"
# Keys are held for a few frames, as a player presses them: a bare tap can be lost under Wine.
hold z 0.2
wait_for "the title to go" title_gone
wait_for "the field frame at (224, 80)" image_shown 224 80 "$work/frame-corner.png"
keep_shot game
pass "Z alone enters the game"
hold Escape 0.2
expect_exit "$game_pid" 0
pass "Esc exits 0"

start_at_title
"$helper" close "$window" || fail "could not send the close request"
expect_exit "$game_pid" 0
pass "the close request exits 0"

start_at_title
first=$game_pid
# shellcheck disable=SC2119
start_game
expect_exit "$game_pid" 255
kill -0 "$first" 2>/dev/null || fail "the first copy ended with the second"
grep -q "already running" "$work/game-$((${#game_pids[@]} - 1)).err" ||
    fail "the second copy did not say why it ended"
shoot
title_shown || fail "the first copy no longer shows its title"
pass "a second copy exits -1 and the first goes on"
hold Escape 0.2
expect_exit "$first" 0

log "all $passed checks passed"
