#!/usr/bin/env bash
# Takes the README's picture of a game in play: the game in BUILD_DIR is started in a window
# of its own under a private Xvfb, a few blocks are dropped into the well left and right, and
# the window is shot at 1x while the next block falls.
#
#   tools/screenshot.sh BUILD_DIR [PNG]      (default: docs/screenshot.png)
#
# BUILD_DIR is a build of this tree (tools/play.sh's build/, or build-test/). The blocks come
# as the game deals them, so each run gives another picture: look at it before committing it.
# Needs what the real-window tests need: Xvfb, xdotool, x11-utils and ImageMagick.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:?usage: tools/screenshot.sh BUILD_DIR [PNG]}")
out=$(realpath -m "${2:-$top/docs/screenshot.png}")
kelmo=$build/kelmo
game_folder=$build
[[ -x $kelmo ]] || { echo "no game in $build: build it first (tools/play.sh)" >&2; exit 2; }

# shellcheck source=SCRIPTDIR/lib/window.sh
. "$top/tools/lib/window.sh"

# tap KEY COUNT: COUNT presses of KEY, a few frames each, as a player taps.
tap() {
    local i
    for ((i = 0; i < $2; i++)); do
        hold "$1" 0.06
        sleep 0.06
    done
}

start_xvfb
start_at_title
hold z 0.2
wait_for "the field frame" frame_corner_shown
# Each block: sideways by the count given (negative: left), turned the number of times
# given, then held down until it lands and locks.
for move in -4:0 4:0 -1:0 2:0 -3:0 5:0 0:0 -4:0 3:0 -2:0 1:0; do
    sleep 0.4
    shift_by=${move%:*}
    turns=${move#*:}
    tap z "$turns"
    if [ "$shift_by" -lt 0 ]; then tap Left $((-shift_by)); else tap Right "$shift_by"; fi
    hold Down 0.7
done
# The next block a few rows into its fall.
sleep 1.2
shoot
title_gone || fail "the game is not in play"
mkdir -p "$(dirname "$out")"
cp "$work/window.png" "$out"
log "wrote $out"
xdotool key Escape
expect_exit "$game_pid" 0
