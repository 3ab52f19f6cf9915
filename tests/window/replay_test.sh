#!/bin/bash
# Replays in the real window under a private Xvfb: games kept as they are played, watched
# with the watcher's keys, kept when the game is killed, and a disk or folder that takes no
# replay costing one line on stderr and nothing of the game.
# Usage: replay_test.sh CASE KELMO KELMO_REPLAY
# The game's folder (beside KELMO) holds Bitmap/ and fonts/, as an unpacked game does.
# Cases that need a file system of their own (a small tmpfs) end with 77 (skipped) where
# mounting one is not allowed.
set -u
case_name=$1
kelmo=$2
replay_tool=$3
game_folder=$(dirname "$kelmo")
here=$(dirname "$0")
# shellcheck source=../../tools/lib/window.sh
. "$here/../../tools/lib/window.sh"

mounted=()
stop_more() {
    local point
    for point in "${mounted[@]}"; do
        umount "$point" 2>/dev/null || true
    done
}

replays() { echo "$XDG_DATA_HOME/kelmo/replays"; }
kept() { find "$(replays)" -maxdepth 1 -name '*.kelr' 2>/dev/null | sort; }
journals() { find "$(replays)" -maxdepth 1 -name '*.journal' 2>/dev/null; }
window_name() { xdotool getwindowname "$window" 2>/dev/null; }

# wait_title PATTERN: the window's title matches the (grep) pattern, within about 10 s.
wait_title() {
    local i
    for i in $(seq 100); do
        window_name | grep -q -- "$1" && return 0
        sleep 0.1
    done
    fail "the title is '$(window_name)', not '$1'"
}

# The field frame's top-left corner shows (the game screen, not the title).
frame_corner() {
    convert "$game_folder/Bitmap/FieldFrame.png" -alpha off -crop 16x16+0+0 +repage "$work/frame-corner.png"
}
frame_shown() {
    convert "$work/window.png" -crop 16x16+224+80 +repage "$work/shown-corner.png" &&
        [ "$(compare -metric AE "$work/shown-corner.png" "$work/frame-corner.png" null: 2>&1)" = 0 ]
}

# play_game SECONDS: a game from the title, with a player's keys, then Esc; exit code 0.
play_game() {
    start_at_title
    xdotool key --delay 0 z
    wait_for "the game screen" frame_shown
    keys_for "$1"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

# keys_for SECONDS: a player's round of keys, over and over.
keys_for() {
    local end=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$end" ]; do
        hold Left 0.3
        xdotool key --delay 0 x
        hold Down 0.4
        hold Right 0.5
        xdotool key --delay 0 z
        hold Down 0.6
    done
}

# verify FILE: kelmo-replay plays it to the frame count, score and hash its header holds.
verify() {
    "$replay_tool" --verify "$1" >"$work/verify.txt" 2>&1 || { cat "$work/verify.txt" >&2; fail "$1 does not verify"; }
    log "$(tail -n 1 "$work/verify.txt")"
}

frames_of() { "$replay_tool" --verify "$1" 2>/dev/null | sed -n 's/^header: frames \([0-9]*\),.*/\1/p'; }

# The game's stderr, as one block of lines.
errors_of() { cat "$work/game-$1.err"; }

test_record_and_watch() {
    play_game 4
    [ "$(kept | wc -l)" = 1 ] || fail "$(kept | wc -l) replays kept, not 1"
    [ -z "$(journals)" ] || fail "a journal is left: $(journals)"
    local file
    file=$(kept)
    verify "$file"
    [ -s "$work/game-0.err" ] && fail "the game printed: $(errors_of 0)"

    # Watching takes no lock: a game may run meanwhile.
    start_at_title
    local player=$game_pid
    game_args=(--watch last)
    start_game "$game_folder"
    game_args=()
    find_window "$game_pid" any
    wait_title "^Kelmo - replay 1x$"
    wait_for "the recorded game's screen" frame_shown
    keep_shot replay_playing

    # Paused, the same picture is shown again and again.
    xdotool key --delay 0 space
    wait_title "^Kelmo - replay 1x paused$"
    shoot
    cp "$work/window.png" "$work/paused-1.png"
    sleep 0.5
    shoot
    [ "$(compare -metric AE "$work/window.png" "$work/paused-1.png" null: 2>&1)" = 0 ] ||
        fail "the paused picture changed"
    frame_shown || fail "the paused picture is not the game's"
    # A new size of the window makes a new canvas: the paused picture is drawn again on it.
    xdotool windowsize "$window" 800 600
    sleep 0.5
    import -window "$window" "$work/resized.png" || fail "screenshot failed"
    local lit
    lit=$(convert "$work/resized.png" -alpha off -fill white +opaque black -format '%[fx:int(mean*w*h)]' info:)
    log "pixels lit in the paused picture at 800 x 600: $lit"
    [ "$lit" -gt 5000 ] || fail "the paused picture went black when the window was resized"
    xdotool windowsize "$window" 640 480
    sleep 0.3
    # Key after key, not all at one instant: X gives a press that comes at the very time of
    # the same key's release to SDL as a repeat, and only '.' repeats.
    xdotool key --delay 50 period period
    xdotool key --delay 50 plus plus plus
    wait_title "^Kelmo - replay 8x paused$"
    xdotool key --delay 50 minus minus minus minus minus minus
    wait_title "^Kelmo - replay 1/4x paused$"
    xdotool key --delay 0 space
    wait_title "^Kelmo - replay 1/4x$"
    xdotool key --delay 0 End
    wait_title "^Kelmo - replay 1/4x - ended: frames, score and hash match the file$"
    shoot
    keep_shot replay_ended
    frame_shown || fail "the end does not show the game's last picture"
    xdotool key --delay 0 Home
    wait_title "^Kelmo - replay 1/4x$"
    xdotool key --delay 0 End
    wait_title "ended: frames, score and hash match the file$"
    # The last picture stays until Esc.
    sleep 0.5
    kill -0 "$game_pid" 2>/dev/null || fail "the watcher ended by itself"
    xdotool key Escape
    expect_exit "$game_pid" 0
    [ "$(kept | wc -l)" = 1 ] || fail "watching kept a replay"

    # The player's game went on meanwhile.
    kill -0 "$player" 2>/dev/null || fail "the game running beside the watcher ended"
    window=$(xdotool search --pid "$player" --onlyvisible | head -n1)
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key Escape
    expect_exit "$player" 0
    [ "$(kept | wc -l)" = 2 ] || fail "the second game was not kept"
}

# A game killed in its 13th second: at least two batches of five seconds were written.
kill_a_game() {
    start_at_title
    xdotool key --delay 0 z
    wait_for "the game screen" frame_shown
    keys_for 12
    kill -KILL "$game_pid"
    wait "$game_pid" 2>/dev/null
    [ -n "$(journals)" ] || fail "the killed game left no journal"
    [ -z "$(kept)" ] || fail "a replay was kept of a game that never ended"
}

test_killed_next_start() {
    kill_a_game
    # The next start makes the journal a replay before its window opens.
    start_at_title
    [ "$(kept | wc -l)" = 1 ] || fail "the next start kept $(kept | wc -l) replays, not 1"
    [ -z "$(journals | grep -v -- "-$game_pid\.journal\$")" ] || fail "the killed game's journal is left: $(journals)"
    local file frames
    file=$(kept)
    verify "$file"
    frames=$(frames_of "$file")
    log "the killed game's replay holds $frames frames"
    [ "$frames" -ge 600 ] || fail "only $frames frames of about 12 s of play were kept"
    xdotool key Escape
    expect_exit "$game_pid" 0
    [ "$(kept | wc -l)" = 2 ] || fail "the second game was not kept"
    [ -s "$work/game-1.err" ] && fail "the second start printed: $(errors_of 1)"
    return 0
}

test_killed_watch_last() {
    kill_a_game
    # Watching the last game makes the journal a replay first, and plays what it holds.
    game_args=(--watch last)
    start_game "$game_folder"
    find_window "$game_pid" any
    wait_title "^Kelmo - replay 1x$"
    wait_for "the killed game's screen" frame_shown
    xdotool key --delay 0 End
    wait_title "ended: frames, score and hash match the file$"
    frame_shown || fail "the end does not show the game's last picture"
    xdotool key Escape
    expect_exit "$game_pid" 0
    [ "$(kept | wc -l)" = 1 ] || fail "$(kept | wc -l) replays kept, not 1"
    [ -z "$(journals)" ] || fail "the journal is left: $(journals)"
    verify "$(kept)"
}

# wait_stopped PID POINT: the game has stopped itself where KELMO_TEST_STOP asked.
wait_stopped() {
    local i state
    for i in $(seq 150); do
        state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || true
        [ "$state" = T ] && return 0
        kill -0 "$1" 2>/dev/null || fail "the game ended before it came to $2"
        sleep 0.1
    done
    fail "the game did not stop at $2"
}

# Files of the game's temporary naming: what a write in progress leaves.
temporaries() { find "$(replays)" -maxdepth 1 -name '.*.tmp' 2>/dev/null; }

# A game killed at each moment of keeping it, each in a data folder of its own; then the
# next start. Each row: the case, how the game is brought to its moment, what must lie in
# the folder at the kill (a find -name pattern), the replays the next start finds, and the
# frames the replay holds (an exact number, or ">=N"; "-" for none).
test_kill_points() {
    local rows=(
        "while its journal is made|stop journal-temporary|.*.journal.tmp|0|-"
        "on the title, before the first batch|stop journal|*.journal|0|-"
        "one second into the title|after 1|*.journal|1|>=30"
        "right after the second batch|stop batch:2|*.journal|1|330"
        "while the replay's temporary file is written|end temporary|.*.kelr.*.tmp|1|>=1"
        "between the replay's rename and the journal's removal|end replay|*.kelr|1|>=1"
    )
    local row name how there want frames point file n=0
    for row in "${rows[@]}"; do
        IFS='|' read -r name how there want frames <<<"$row"
        n=$((n + 1))
        export XDG_DATA_HOME=$work/killed-$n
        point=${how#* }
        case $how in
        stop*)
            start_game "$game_folder" KELMO_TEST_STOP="$point"
            wait_stopped "$game_pid" "$point"
            ;;
        after*)
            start_at_title
            sleep "$point"
            ;;
        end*)
            start_at_title "$game_folder" KELMO_TEST_STOP="$point"
            xdotool key Escape
            wait_stopped "$game_pid" "$point"
            ;;
        esac
        [ -n "$(find "$(replays)" -maxdepth 1 -name "$there")" ] ||
            fail "$name: no $there in the folder at the kill: $(ls -A "$(replays)")"
        kill -STOP "$game_pid"
        # A machine too slow for the first batch within the second: no frame reached the
        # journal (its 24-byte header alone), and none may come back.
        if [ "${how%% *}" = after ] && [ "$(find "$(replays)" -maxdepth 1 -name '*.journal' -size -25c)" ]; then
            log "$name: the first batch had not come yet: no replay is the answer"
            want=0
        fi
        kill -KILL "$game_pid"
        wait "$game_pid" 2>/dev/null
        # A temporary file is taken for a killed run's once it is a second old.
        sleep 1.1
        start_at_title
        [ "$(kept | wc -l)" = "$want" ] || fail "$name: the next start kept $(kept | wc -l) replays, not $want"
        [ -z "$(journals | grep -v -- "-$game_pid\.journal\$")" ] || fail "$name: a journal is left: $(journals)"
        [ -z "$(temporaries)" ] || fail "$name: a temporary file is left: $(temporaries)"
        [ -s "$work/game-$((${#game_pids[@]} - 1)).err" ] && fail "$name: the next start printed: $(errors_of "$((${#game_pids[@]} - 1))")"
        for file in $(kept); do
            verify "$file"
            local held
            held=$(frames_of "$file")
            case $frames in
            ">="*) [ "$held" -ge "${frames#>=}" ] || fail "$name: the replay holds $held frames, not $frames" ;;
            *) [ "$held" = "$frames" ] || fail "$name: the replay holds $held frames, not $frames" ;;
            esac
            log "$name: one replay of $held frames"
        done
        [ "$want" = 0 ] && log "$name: no replay"
        xdotool key Escape
        expect_exit "$game_pid" 0
    done
}

# mount_tmpfs FOLDER OPTIONS: a file system of our own there, or the case is skipped.
mount_tmpfs() {
    mkdir -p "$1"
    if ! mount -t tmpfs -o "$2" kelmo-test "$1" 2>"$work/mount.err"; then
        log "SKIP: cannot mount a tmpfs here ($(cat "$work/mount.err"))"
        exit 77
    fi
    mounted+=("$1")
}

# expect_one_line PATTERN: the game printed one line on stderr, matching the pattern.
expect_one_line() {
    local errors
    errors=$(errors_of "$((${#game_pids[@]} - 1))")
    log "the game printed: $errors"
    [ "$(printf '%s\n' "$errors" | wc -l)" = 1 ] || fail "not one line on stderr: $errors"
    grep -q -- "$1" <<<"$errors" || fail "the line does not say '$1': $errors"
}

test_full_disk() {
    mount_tmpfs "$work/small" size=64k
    export XDG_DATA_HOME=$work/small
    # The disk fills up during the game: the journal's batches still fit in the block it
    # has, the replay file at the end does not. The journal stays, holding the whole game.
    start_at_title
    xdotool key --delay 0 z
    wait_for "the game screen" frame_shown
    keys_for 6
    dd if=/dev/zero of="$work/small/filler" bs=4k 2>/dev/null
    keys_for 2
    shoot
    frame_shown || fail "the game stopped showing its screen"
    xdotool key Escape
    expect_exit "$game_pid" 0
    expect_one_line "kelmo: this game's replay is not written: $(replays)/.*: No space left on device; kept as a journal ($(replays)/.*\.journal); it becomes a replay when there is room$"
    [ -z "$(kept)" ] || fail "a replay was kept on a full disk"
    [ "$(journals | wc -l)" = 1 ] || fail "$(journals | wc -l) journals kept on a full disk, not 1"
    [ -z "$(temporaries)" ] || fail "a temporary file is left: $(temporaries)"

    # Room again: the next start makes the journal the game's replay.
    rm "$work/small/filler"
    start_at_title
    [ "$(kept | wc -l)" = 1 ] || fail "the next start kept $(kept | wc -l) replays, not 1"
    [ -z "$(journals | grep -v -- "-$game_pid\.journal\$")" ] || fail "the full disk's journal is left: $(journals)"
    verify "$(kept)"
    local frames
    frames=$(frames_of "$(kept)")
    [ "$frames" -ge 480 ] || fail "only $frames frames of about 8 s of play were kept"
    xdotool key Escape
    expect_exit "$game_pid" 0
    [ "$(kept | wc -l)" = 2 ] || fail "the game after it was not kept"

    # Full from the start: not even the journal's first block.
    dd if=/dev/zero of="$work/small/filler" bs=4k 2>/dev/null
    dd if=/dev/zero of="$work/small/more" bs=512 2>/dev/null
    play_game 1
    expect_one_line "kelmo: this game's replay is not kept: $(replays)/.*: No space left on device"
    [ "$(kept | wc -l)" = 2 ] || fail "$(kept | wc -l) replays on the full disk, not the 2 made before it"
    [ -z "$(journals)$(temporaries)" ] || fail "files were left on a full disk: $(journals) $(temporaries)"
}

test_unwritable_folder() {
    # A file system mounted read-only (as root, the folder's mode alone would not stop us).
    mount_tmpfs "$work/readonly" ro,size=64k
    export XDG_DATA_HOME=$work/readonly
    play_game 1
    expect_one_line "kelmo: this game's replay is not kept: $work/readonly/kelmo: cannot make the folder: Read-only file system"
    game_args=(--watch last)
    start_game "$game_folder"
    expect_exit "$game_pid" 2
    expect_one_line "kelmo: no replays to watch: .*Read-only file system"
}

test_bad_files() {
    # A real replay to spoil.
    start_at_title
    xdotool key Escape
    expect_exit "$game_pid" 0
    local good
    good=$(kept)
    [ -n "$good" ] || fail "no replay kept"
    head -c 30 "$good" >"$work/truncated.kelr"
    # The same replay made under rules 99, its checksum made right again.
    python3 - "$good" "$work/rules99.kelr" <<'EOF'
import sys, zlib
data = bytearray(open(sys.argv[1], 'rb').read())
data[6:8] = (99).to_bytes(2, 'little')
data[-4:] = zlib.crc32(bytes(data[:-4])).to_bytes(4, 'little')
open(sys.argv[2], 'wb').write(data)
EOF
    mkfifo "$work/fifo.kelr"
    mkdir "$work/folder.kelr"
    local rules
    rules=$(sed -n 's/.*Rules_Version = \([0-9]*\);.*/\1/p' "$here/../../main/rules_version.h")
    # Each row: the argument, and the line it gets.
    local rows=(
        "$work/truncated.kelr|kelmo: $work/truncated.kelr: cut short at byte 30, inside its 40-byte header"
        "$work/rules99.kelr|kelmo: $work/rules99.kelr: this replay needs rules 99; this build plays rules $rules"
        "$work/fifo.kelr|kelmo: $work/fifo.kelr: cannot open: not a regular file"
        "$work/folder.kelr|kelmo: $work/folder.kelr: cannot open: a folder, not a file"
        "$work/nosuch.kelr|kelmo: $work/nosuch.kelr: cannot open: No such file or directory"
        "https://example.org/kelmo/#r=!!|kelmo: link: not base64url at character 30"
    )
    local row what want
    for row in "${rows[@]}"; do
        what=${row%%|*}
        want=${row#*|}
        game_args=(--watch "$what")
        start_game "$game_folder"
        expect_exit "$game_pid" 2
        [ "$(errors_of "$((${#game_pids[@]} - 1))")" = "$want" ] ||
            fail "--watch $what printed '$(errors_of "$((${#game_pids[@]} - 1))")', not '$want'"
    done
    [ "$(kept | wc -l)" = 1 ] || fail "a refused replay left a replay behind"
}

failure_line_shown() { [ "$(count_color 0 32 440 16 FFFFFF)" -gt 200 ]; }

# A game whose images failed to load keeps that in its replay (header byte 5, a bit an
# image), and plays back with the same images failing: the title cannot be left without
# the tiles, whatever the keys did.
test_missing_images() {
    mkdir "$work/elsewhere"
    start_at_title "$work/elsewhere"
    hold z 0.3
    sleep 0.3
    xdotool key Escape
    expect_exit "$game_pid" 0
    local file bits
    file=$(kept)
    [ -n "$file" ] || fail "no replay kept"
    bits=$(od -An -tx1 -j5 -N1 "$file" | tr -d ' ')
    [ "$bits" = 1f ] || fail "the replay says images 0x$bits failed, not all five (0x1f)"
    verify "$file"
    # Watched where every image loads: the replay's own failures still show.
    game_args=(--watch "$file")
    start_game "$game_folder"
    find_window "$game_pid" any
    wait_title "ended: frames, score and hash match the file$"
    wait_for "the tiles' failure line" failure_line_shown
    xdotool key Escape
    expect_exit "$game_pid" 0
}

# A replay whose link is longer than one argument of a command line may be: it plays from
# standard input ("-"), in kelmo-replay and in the game's window.
test_long_link() {
    # A restless player for half an hour: a pad state drawn at random every frame.
    awk 'BEGIN { srand(7); for (i = 0; i < 100000; i++) print int(rand() * 1024) }' >"$work/restless.pads"
    "$replay_tool" --write "$work/restless.kelr" <"$work/restless.pads" >/dev/null || fail "the replay was not written"
    "$replay_tool" --link "$work/restless.kelr" >"$work/link.txt" 2>"$work/link.err" || fail "no link"
    local length
    length=$(($(wc -c <"$work/link.txt") - 1))
    log "the link is $length characters"
    [ "$length" -gt 131071 ] || fail "the link is only $length characters"
    grep -q "too long for a command line (131,071 at most): give it on standard input (-) or use the file instead" \
        "$work/link.err" || fail "--link did not say the link is too long: $(cat "$work/link.err")"
    "$replay_tool" --verify - <"$work/link.txt" >"$work/verify.txt" 2>&1 ||
        fail "kelmo-replay --verify - does not verify the link: $(cat "$work/verify.txt")"
    # Standard input is read only as far as a link can go.
    local said status=0
    said=$(head -c 1500000 /dev/zero | "$replay_tool" --verify - 2>&1) || status=$?
    [ "$status" = 2 ] && [ "$said" = "kelmo-replay: standard input: more than a replay file or a link holds" ] ||
        fail "1.5 MB of standard input gave status $status: $said"
    game_args=(--watch -)
    game_input=$work/link.txt
    start_game "$game_folder"
    game_args=()
    game_input=
    find_window "$game_pid" any
    wait_title "^Kelmo - replay 1x$"
    xdotool key --delay 0 End
    wait_title "ended: frames, score and hash match the file$"
    xdotool key Escape
    expect_exit "$game_pid" 0
    # Nothing on standard input: one line, exit 2.
    game_args=(--watch -)
    start_game "$game_folder"
    game_args=()
    expect_exit "$game_pid" 2
    expect_one_line "^kelmo: standard input: empty: a replay file or a link goes there$"
}

test_arguments() {
    "$kelmo" --help >"$work/help.txt" 2>&1 || fail "--help exits $?"
    grep -q -- "--watch FILE" "$work/help.txt" && grep -q "kelmo-replay --verify" "$work/help.txt" &&
        grep -q "\.local/share/kelmo/replays" "$work/help.txt" || fail "--help says: $(cat "$work/help.txt")"
    local status=0
    "$kelmo" --fullscreen >"$work/out.txt" 2>"$work/err.txt" || status=$?
    [ "$status" = 2 ] || fail "an unknown argument exits $status, not 2"
    [ "$(cat "$work/err.txt")" = "kelmo: unknown argument: --fullscreen (kelmo --help lists the options)" ] ||
        fail "an unknown argument prints: $(cat "$work/err.txt")"
}

case "$case_name" in
record_and_watch | killed_next_start | killed_watch_last | kill_points | full_disk | unwritable_folder | bad_files | \
    missing_images | long_link | arguments)
    start_xvfb
    frame_corner
    "test_$case_name"
    log "PASS: $case_name"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
