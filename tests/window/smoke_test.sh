#!/usr/bin/env bash
# Real-window smoke test of a cross-built game, run on this machine under its emulator and a
# private Xvfb: the title in a screenshot, Z alone enters the game (the field frame drawn),
# Esc exits 0. The Windows game under Wine also: the picture fills a resized window, F11
# fills the screen with the game, crisp, and leaves it, the window manager's close request
# exits 0, and a second copy exits -1 (status 255) while the first goes on.
#
#   tests/window/smoke_test.sh windows|arm64 PROGRAM FOLDER REPLAY [SHOTS_FOLDER]
#
# PROGRAM is the game for that target: kelmo.exe in an unpacked player's folder
# (tools/windows/build.sh makes one), or an arm64 kelmo. It is started in FOLDER, the folder
# holding Bitmap/ (the player's folder; an arm64 build folder; /usr/share/games/kelmo for the
# installed game, as its launcher does). REPLAY is the same build's kelmo-replay, run under
# the same emulator: where the title and the field frame lie comes from its --layout. The
# screenshots of the title and of the game go to SHOTS_FOLDER when given.
#
# tools/windows/test.sh and tools/arm64/test.sh run it, and tools/arm64/check-package.sh on
# the installed game.
#
# windows: runs in the Wine prefix $KELMO_WINEPREFIX (default: a wineprefix folder beside
# FOLDER's package folder), in a Wine session of its own: any server of that prefix is
# stopped first. Needs wine64, and g++ with the X11 headers for the small close-request
# helper (or KELMO_WINDOW_HELPER naming a built tests/window/window_helper).
# arm64: X11 works across architectures: the arm64 program draws on this machine's Xvfb. It
# draws with SDL's software renderer, so that no GL driver runs under emulation. Needs
# qemu-user.
# Both need Xvfb, xdotool, x11-utils and ImageMagick.
set -uo pipefail

usage="usage: smoke_test.sh windows|arm64 PROGRAM FOLDER REPLAY [SHOTS_FOLDER]"
[[ $# -ge 4 && $# -le 5 ]] || { echo "$usage" >&2; exit 2; }
target=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
program=$(realpath -m "$2")
folder=$(realpath -m "$3")
replay=$(realpath -m "$4")
shots=${5:+$(realpath -m "$5")}
[[ -f $program ]] || { echo "no program $program" >&2; exit 2; }
[[ -f $replay ]] || { echo "no kelmo-replay $replay" >&2; exit 2; }
[[ -f $folder/Bitmap/FieldFrame.png ]] || { echo "no Bitmap/FieldFrame.png in $folder" >&2; exit 2; }

# shellcheck source=SCRIPTDIR/../../tools/lib/window.sh
. "$repo/tools/lib/window.sh"
# shellcheck source=SCRIPTDIR/../../tools/lib/picture_check.sh
. "$repo/tools/lib/picture_check.sh"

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

# Under an emulator the game is slower to show its window, to answer and to end than on
# Linux. The target's part sets the rest: how to start the game and find its window.
window_tries=300
case $target in
windows)
    # shellcheck source=SCRIPTDIR/../../tools/windows/wine_lib.sh
    . "$repo/tools/windows/wine_lib.sh"
    exit_tries=200
    wait_tries=100
    # Wine gives its windows the program's process id, and more windows than the game's own.
    window_search=(--all --onlyvisible --name '^Kelmo$')
    stop_more() { wine_down; }
    # Starts the game from its folder, as a player double-clicking it: with the sound
    # drivers SDL picks itself (WASAPI, DirectSound), whatever Wine makes of them here.
    start_game() {
        (cd "$folder" && exec env -u SDL_AUDIODRIVER "$wine64" "$program") </dev/null >/dev/null \
            2>"$work/game-${#game_pids[@]}.err" &
        game_pid=$!
        game_pids+=("$game_pid")
    }
    # With no window manager Wine hands the keyboard to the window under the pointer.
    after_window() { xdotool mousemove --window "$window" 320 240; }
    emulator=()
    ;;
arm64)
    qemu=$(command -v qemu-aarch64) || { echo "qemu-aarch64 not found (package qemu-user)" >&2; exit 2; }
    exit_tries=300
    wait_tries=150
    # binfmt_misc may not be there to start an arm64 program by name: qemu starts it. qemu
    # runs the program in its own process, so the window carries qemu's process id.
    start_game() {
        (cd "$folder" && exec env SDL_RENDER_DRIVER=software "$qemu" "$program") \
            </dev/null >/dev/null 2>"$work/game-${#game_pids[@]}.err" &
        game_pid=$!
        game_pids+=("$game_pid")
    }
    emulator=("$qemu")
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac

passed=0
if [[ -n $shots ]]; then
    mkdir -p "$shots" || exit 2
    export KELMO_WINDOW_SHOTS=$shots
fi

on_fail() {
    if [[ -f $work/window.png ]]; then
        local keep=${shots:-${TMPDIR:-/tmp}}
        mkdir -p "$keep" && cp "$work/window.png" "$keep/failed-window.png" &&
            log "last screenshot: $keep/failed-window.png"
    fi
}

pass() {
    log "ok: $*"
    passed=$((passed + 1))
}

# ------------------------------------------------------------------ the cases
started=$SECONDS
if [[ $target == windows ]]; then
    helper=${KELMO_WINDOW_HELPER:-}
    if [[ -z $helper ]]; then
        helper=$work/window_helper
        "${CXX:-c++}" -O1 -o "$helper" "$repo/tests/window/window_helper.cpp" -lX11 2>"$work/helper.log" || {
            cat "$work/helper.log" >&2
            fail "cannot build the close-request helper (packages g++, libx11-dev)"
        }
    fi
fi
start_xvfb
if [[ $target == windows ]]; then
    wine_up "${KELMO_WINEPREFIX:-$(dirname "$(dirname "$folder")")/wineprefix}" || fail "Wine did not start"
    emulator=("$wine64")
fi
layout_command=("${emulator[@]}" "$replay")
layout_read
log "running $program in $folder under ${emulator[0]} ($(file -b "$program" | cut -d, -f1-2))"

start_at_title
keep_shot title
pass "the title is shown ($((SECONDS - started)) s after the start)"

if [[ $target == windows ]]; then
    # The 640 x 480 window opened at 1x: 800 x 600 is 1.25x.
    note_title_box
    xdotool windowsize "$window" 800 600 || fail "could not resize the window"
    wait_for "the title filling the 800 x 600 window" title_fills 800 600
    pass "the picture fills a resized window"
fi

# Keys are held for a few frames, as a player presses them: a bare tap can be lost under
# emulation.
hold z 0.2
wait_for "the title to go" title_gone
wait_for "the field frame at ($layout_field_frame_x, $layout_field_frame_y)" frame_corner_shown "$folder"
keep_shot game
pass "Z alone enters the game"

if [[ $target == windows ]]; then
    # Fullscreen on the 1024 x 768 screen: where the frame lands gives the picture's size.
    # The first shots may still show the window's picture in the corner of the screen.
    fill_percent=none
    fullscreen_filled() {
        [ "${window_width}x$window_height" = 1024x768 ] && frame_measure "$work/whole.png" || return 1
        fill_share 1024 768
        awk -v f="$fill_percent" 'BEGIN { exit !(f >= 97) }'
    }
    xdotool key F11
    for i in $(seq "$wait_tries"); do
        shoot
        fullscreen_filled && break
        sleep 0.2
    done
    fullscreen_filled || fail "the picture fills $fill_percent % of the screen's height, not 97 %"
    keep_shot fullscreen
    lit=$(lit_outside "$work/whole.png" "$picture_x" "$picture_y" "$picture_width" "$picture_height")
    [ "$lit" = 0 ] || fail "$lit pixels lit outside the picture"
    convert "$work/whole.png" -crop "${picture_width}x$picture_height+$picture_x+$picture_y" +repage "$work/cut.png"
    crispness "$work/cut.png" "$work/window.png" ||
        fail "the fullscreen game is blurred: crispness $crisp_ratio, under $crisp_floor (a linear blow-up: $linear_ratio)"
    log "fullscreen 1024 x 768: the picture fills $fill_percent % of the height, crispness $crisp_ratio" \
        "(a linear blow-up: $linear_ratio)"
    window_again() { [ "${window_width}x$window_height" = 800x600 ] && frame_corner_shown "$folder"; }
    xdotool key F11
    wait_for "the 800 x 600 window again" window_again
    pass "F11 fills the screen, crisp, and leaves it"
fi
hold Escape 0.2
expect_exit "$game_pid" 0
pass "Esc exits 0"
# Sound or none (a machine, or a Wine, without a sound device): the game played all the same,
# and said at most one line, that it plays silent. Under Wine on a machine with no sound card,
# Wine's own ALSA driver has the host's libasound write "ALSA lib ..." lines to the same
# stderr while it looks for a card: those are Wine's, not the game's, and a Windows player
# never sees them. The game's own lines end in CR LF on Windows.
errors=$(tr -d '\r' <"$work/game-$((${#game_pids[@]} - 1)).err" | grep -v '^ALSA lib ' || true)
[[ $(grep -c . <<<"$errors") -le 1 ]] || fail "more than one line on stderr: $errors"
[[ -z $errors || $errors == "kelmo: no sound ("*"); playing silent" ]] || fail "an unexpected line on stderr: $errors"
pass "sound: ${errors:-a device played}"

if [[ $target == windows ]]; then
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
    hold Escape 0.2
    expect_exit "$first" 0
fi

log "all $passed checks passed under ${emulator[0]}"
