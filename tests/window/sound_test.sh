#!/bin/bash
# Real-window test of the sound setting: the real game in a window on a private Xvfb, with
# SDL's disk audio driver writing what it plays to a file. M pressed in the window mutes it
# and is kept: the next run starts muted, and M there brings the sound back and is kept too,
# as is the volume [ turns down there.
# Usage: sound_test.sh KELMO
set -u
kelmo=$1
game_folder=$(dirname "$kelmo")
here=$(dirname "$0")
# shellcheck source=../../tools/lib/window.sh
. "$here/../../tools/lib/window.sh"

settings() { cat "$XDG_CONFIG_HOME/kelmo/settings.txt" 2>/dev/null; }

# heard FILE FROM [TO]: whether the 16-bit samples of FILE from byte FROM (to byte TO) hold
# anything but silence.
heard() {
    python3 - "$@" <<'EOF'
import array, sys
data = open(sys.argv[1], 'rb').read()
data = data[int(sys.argv[2]):int(sys.argv[3]) if len(sys.argv) > 3 else len(data)]
samples = array.array('h', data[:len(data) // 2 * 2])
sys.exit(0 if any(samples) else 1)
EOF
}

no_lines() {
    local errors
    errors=$(cat "$work/game-$((${#game_pids[@]} - 1)).err")
    [ -z "$errors" ] || fail "the game said: $errors"
}

start_xvfb
layout_read

# A first run: M, then Z plays the start sound, muted. Esc keeps the setting.
[ -z "$(settings)" ] || fail "a settings file before the first run"
start_at_title "$game_folder" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/first.raw"
xdotool key --delay 0 m
sleep 0.3
hold z 0.2
wait_for "the title to go" title_gone
hold Left 0.3
xdotool key Escape
expect_exit "$game_pid" 0
no_lines
[ -s "$work/first.raw" ] || fail "the disk driver wrote nothing"
! heard "$work/first.raw" 0 || fail "sound was written after M muted it"
[ "$(settings)" = "$(printf 'sound=off\nvolume=10')" ] || fail "M was not kept: settings.txt holds '$(settings)'"
log "M muted the first run and was kept"

# The next run starts muted: the start sound is not heard. M brings the sound back: a move
# after it is.
start_at_title "$game_folder" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/second.raw"
hold z 0.2
wait_for "the title to go" title_gone
sleep 0.6
muted_until=$(stat -c %s "$work/second.raw")
xdotool key --delay 0 m
sleep 0.3
hold Left 0.3
sleep 0.5
xdotool key --delay 50 bracketleft bracketleft
sleep 0.3
xdotool key Escape
expect_exit "$game_pid" 0
no_lines
[ "$muted_until" -gt 0 ] || fail "the disk driver wrote nothing while muted"
! heard "$work/second.raw" 0 "$muted_until" || fail "the kept setting did not mute the start of the next run"
heard "$work/second.raw" "$muted_until" || fail "M did not bring the sound back"
[ "$(settings)" = "$(printf 'sound=on\nvolume=8')" ] || fail "M and [ were not kept: settings.txt holds '$(settings)'"
log "PASS: the next run started muted, and M there brought the sound back and was kept, and [ turned the volume down"
