#!/usr/bin/env bash
# Real-window smoke test of the arm64 game under qemu-user and a private Xvfb: the title in a
# screenshot, Z alone enters the game (the field frame drawn), Esc exits 0.
#
#   tools/arm64/smoke-test.sh PROGRAM [FOLDER [SHOTS_FOLDER]]
#
# PROGRAM is an arm64 kelmo. It is started in FOLDER, the folder holding Bitmap/ (default:
# PROGRAM's own folder, as in a build folder; /usr/share/games/kelmo for the installed game,
# as its launcher does). The screenshots of the title and of the game go to SHOTS_FOLDER
# when given.
#
# X11 works across architectures: the arm64 program draws on this machine's Xvfb. It draws
# with SDL's software renderer, so that no GL driver runs under emulation. Needs qemu-user,
# Xvfb, xdotool, x11-utils and ImageMagick.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
program=$(realpath -m "${1:?usage: smoke-test.sh PROGRAM [FOLDER [SHOTS_FOLDER]]}")
folder=$(realpath -m "${2:-$(dirname "$program")}")
shots=${3:+$(realpath -m "$3")}
[[ -f $program ]] || { echo "no program $program" >&2; exit 2; }
[[ -f $folder/Bitmap/FieldFrame.png ]] || { echo "no Bitmap/FieldFrame.png in $folder" >&2; exit 2; }
qemu=$(command -v qemu-aarch64) || { echo "qemu-aarch64 not found (package qemu-user)" >&2; exit 2; }

# shellcheck source=SCRIPTDIR/../lib/window.sh
. "$repo/tools/lib/window.sh"

# Under emulation the game is slower to show its window, to answer and to end.
window_tries=300
exit_tries=300
wait_tries=150
if [[ -n $shots ]]; then
    mkdir -p "$shots" || exit 2
    export KELMO_WINDOW_SHOTS=$shots
fi

# binfmt_misc may not be there to start an arm64 program by name: qemu starts it. qemu runs
# the program in its own process, so the window carries qemu's process id.
start_game() {
    (cd "$folder" && exec env SDL_RENDER_DRIVER=software "$qemu" "$program") \
        </dev/null >/dev/null 2>"$work/game-${#game_pids[@]}.err" &
    game_pid=$!
    game_pids+=("$game_pid")
}

log "running $program under $qemu in $folder ($(file -b "$program" | cut -d, -f2 | sed 's/^ //'))"
convert "$folder/Bitmap/FieldFrame.png" -alpha off -crop 16x16+0+0 +repage "$work/frame-corner.png" ||
    fail "cannot read $folder/Bitmap/FieldFrame.png"
start_xvfb

started=$SECONDS
start_at_title
keep_shot title
log "ok: the title is shown ($((SECONDS - started)) s after the start)"
hold z 0.2
wait_for "the title to go" title_gone
wait_for "the field frame at (224, 80)" image_shown 224 80 "$work/frame-corner.png"
keep_shot game
log "ok: Z alone enters the game"
hold Escape 0.2
expect_exit "$game_pid" 0
log "ok: Esc exits 0"
log "all 3 checks passed under $qemu"
