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

# ImageMagick from Debian by its full path: a convert earlier in PATH may be something else.
im() {
    local tool=$1
    shift
    if [[ -x /usr/bin/$tool ]]; then "/usr/bin/$tool" "$@"; else "$tool" "$@"; fi
}

# shellcheck source-path=SCRIPTDIR
. "$here/wine_lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/kelmo-wine-smoke.XXXXXX")
xvfb_pid=
game_pids=()
passed=0

log() { echo "[$(date +%T)] $*" >&2; }

cleanup() {
    local pid
    for pid in "${game_pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null
    done
    wine_down
    if [[ -n $xvfb_pid ]]; then
        kill -TERM "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    log "FAIL: $*"
    local errors
    for errors in "$work"/game-*.err; do
        [[ -s $errors ]] && { echo "--- ${errors##*/}:"; cat "$errors"; } >&2
    done
    if [[ -f $work/window.png ]]; then
        local keep=${shots:-${TMPDIR:-/tmp}}
        mkdir -p "$keep" && cp "$work/window.png" "$keep/failed-window.png" &&
            log "last screenshot: $keep/failed-window.png"
    fi
    exit 1
}

start_xvfb() {
    local tool
    for tool in Xvfb xdotool xdpyinfo; do
        command -v "$tool" >/dev/null || fail "$tool is missing (packages xvfb, xdotool, x11-utils)"
    done
    # Without -noreset the server resets whenever its last client leaves (a screenshot,
    # the readiness check), and a game starting then finds no display.
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        if [[ -s $work/display ]]; then
            DISPLAY=":$(head -n1 "$work/display")"
            export DISPLAY
            xdpyinfo >/dev/null 2>&1 && return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$work/xvfb.log" >&2
    fail "Xvfb did not start"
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
start_game() {
    (cd "$folder" && exec "$wine64" ./kelmo.exe) </dev/null >/dev/null 2>"$work/game-${#game_pids[@]}.err" &
    game_pid=$!
    game_pids+=("$game_pid")
}

# find_window PID: the game's window to $window and its place on the screen to
# $window_x/$window_y. Wine gives its windows the program's process id.
find_window() {
    local pid=$1
    window=
    for _ in $(seq 300); do
        window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Kelmo$' 2>/dev/null | head -n1)
        [[ -n $window ]] && break
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            fail "the game ended (status $?) before showing its window"
        fi
        sleep 0.1
    done
    [[ -n $window ]] || fail "no window for pid $pid after 30 s"
    # shellcheck disable=SC2034 # SCREEN and WINDOW come with the others
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    window_x=$X
    window_y=$Y
    [[ $WIDTH == 640 && $HEIGHT == 480 ]] || fail "window is ${WIDTH}x$HEIGHT, not 640x480"
    # With no window manager Wine hands the keyboard to the window under the pointer.
    xdotool mousemove --window "$window" 320 240
}

shoot() {
    im import -window root "$work/screen.png" || fail "screenshot failed"
    im convert "$work/screen.png" -crop "640x480+$window_x+$window_y" +repage "$work/window.png"
}

# count_color X Y W H RRGGBB: pixels of exactly that colour in the rectangle of the last shot.
count_color() {
    im convert "$work/window.png" -crop "$3x$4+$1+$2" +repage -alpha off -depth 8 -format %c histogram:info:- |
        awk -v want="#$5" 'toupper($3) == toupper(want) { n += $1 } END { print n + 0 }'
}

# The title's second line, "*PUSH Z KEY TO START!*", at (223, 217) in (255, 200, 0).
title_shown() { [[ $(count_color 223 217 176 16 FFC800) -gt 100 ]]; }
title_gone() { [[ $(count_color 223 217 176 16 FFC800) -eq 0 ]]; }

# The field frame's top-left corner, the image as it is, drawn at (224, 80).
frame_shown() {
    im convert "$work/window.png" -crop 16x16+224+80 +repage "$work/shown-corner.png" &&
        [[ $(im compare -metric AE "$work/shown-corner.png" "$work/frame-corner.png" null: 2>&1) == 0 ]]
}

# wait_for DESCRIPTION COMMAND...: takes shots until the command succeeds (about 20 s).
wait_for() {
    local what=$1
    shift
    for _ in $(seq 80); do
        shoot
        "$@" && return 0
        sleep 0.25
    done
    fail "timed out waiting for $what"
}

# expect_exit PID STATUS: the game ends, within 20 s, with that status.
expect_exit() {
    local pid=$1 want=$2 status
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "pid $pid did not end"
    wait "$pid"
    status=$?
    [[ $status == "$want" ]] || fail "exit status $status, expected $want"
}

# hold KEY: keeps a key down for a few frames, as a player presses it. A bare tap can be
# lost under Wine.
hold() {
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
}

keep_shot() {
    [[ -n $shots ]] && mkdir -p "$shots" && cp "$work/window.png" "$shots/$1"
    return 0
}

pass() {
    log "ok: $*"
    passed=$((passed + 1))
}

start_at_title() {
    start_game
    find_window "$game_pid"
    wait_for "the title" title_shown
}

# ------------------------------------------------------------------ the cases
im convert "$folder/Bitmap/FieldFrame.png" -alpha off -crop 16x16+0+0 +repage "$work/frame-corner.png" ||
    fail "cannot read $folder/Bitmap/FieldFrame.png"
helper_ready
start_xvfb
wine_up "${KELMO_WINEPREFIX:-$(dirname "$(dirname "$folder")")/wineprefix}" || fail "Wine did not start"

start_at_title
keep_shot title.png
pass "the title is shown"
hold z
wait_for "the title to go" title_gone
wait_for "the field frame at (224, 80)" frame_shown
keep_shot game.png
pass "Z alone enters the game"
hold Escape
expect_exit "$game_pid" 0
pass "Esc exits 0"

start_at_title
"$helper" close "$window" || fail "could not send the close request"
expect_exit "$game_pid" 0
pass "the close request exits 0"

start_at_title
first=$game_pid
start_game
expect_exit "$game_pid" 255
kill -0 "$first" 2>/dev/null || fail "the first copy ended with the second"
grep -q "already running" "$work/game-$((${#game_pids[@]} - 1)).err" ||
    fail "the second copy did not say why it ended"
shoot
title_shown || fail "the first copy no longer shows its title"
pass "a second copy exits -1 and the first goes on"
hold Escape
expect_exit "$first" 0

log "all $passed checks passed"
