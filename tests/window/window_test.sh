#!/bin/bash
# Real-window tests: drives the real game under a private Xvfb with xdotool and reads its
# screenshots. Usage: window_test.sh CASE KELMO WINDOW_HELPER
# The game's folder (beside KELMO) holds Bitmap/ and fonts/, as an unpacked game does.
set -u
case_name=$1
kelmo=$2
helper=$3
game_folder=$(dirname "$kelmo")
here=$(dirname "$0")
# shellcheck source=window_lib.sh
. "$here/window_lib.sh"

# Unifont's K and E, as the title's "Kelmo" and the failure lines' "Error" must show them.
letter_k='........
........
........
........
.#....#.
.#...#..
.#..#...
.#.#....
.##.....
.##.....
.#.#....
.#..#...
.#...#..
.#....#.
........
........'
letter_e='........
........
........
........
.######.
.#......
.#......
.#......
.#####..
.#......
.#......
.#......
.#......
.######.
........
........'

# The images without which the game cannot be started from the title.
have_images() {
    [ -f "$game_folder/Bitmap/tetblock.bmp" ] && [ -f "$game_folder/Bitmap/FieldFrame.png" ]
}
need_images() {
    have_images || fail "$game_folder/Bitmap has no tetblock.bmp and FieldFrame.png"
}

start_at_title() {
    start_game "${1:-$game_folder}" "${@:2}"
    find_window "$game_pid"
    wait_for "the title" title_shown
}

expect_exit() {
    local pid=$1 want=$2 status
    wait_exit "$pid"
    status=$?
    [ "$status" = "$want" ] || fail "exit status $status, expected $want"
}

test_title() {
    start_at_title
    [ "$(cell_pattern 271 200 FFC800)" = "$letter_k" ] || {
        cell_pattern 271 200 FFC800 >&2
        fail "the K of Kelmo is not at (271, 200) in (255, 200, 0)"
    }
    # Three lines 17 pixels apart, nothing but the text colour on black.
    local line
    for line in 0 1 2; do
        [ "$(count_color 223 $((200 + 17 * line)) 176 16 FFC800)" -gt 50 ] || fail "title line $line missing"
    done
    local area=$((184 * 51))
    local black yellow
    black=$(count_color 220 200 184 51 000000)
    yellow=$(count_color 220 200 184 51 FFC800)
    [ $((black + yellow)) = "$area" ] || fail "the title has other colours than its own: not a solid font"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

test_z_starts() {
    need_images
    start_at_title
    hold z 0.2
    wait_for "the title to go" title_gone
    # The field frame's top-left corner: the frame image as it is, drawn at (224, 80).
    convert "$game_folder/Bitmap/FieldFrame.png" -alpha off -crop 16x16+0+0 +repage "$work/frame-corner.png"
    local size different
    size=$(convert "$work/frame-corner.png" -format '%wx%h' info:)
    wait_for "the field frame" sh -c "convert '$work/window.png' -crop '$size+224+80' +repage '$work/shown-corner.png' &&
        compare -metric AE '$work/shown-corner.png' '$work/frame-corner.png' null: 2>'$work/ae' ; [ \"\$(cat '$work/ae')\" = 0 ]"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

test_z_with_left() {
    need_images
    start_at_title
    xdotool keydown Left
    sleep 0.2
    hold z 0.3
    sleep 0.2
    xdotool keyup Left
    sleep 0.5
    shoot
    title_shown || fail "Z held with Left left the title"
    # And Z alone does leave it, so the check above could have failed.
    hold z 0.2
    wait_for "the title to go" title_gone
    xdotool key Escape
    expect_exit "$game_pid" 0
}

test_esc() {
    start_at_title
    # A tap: pressed and released between two frames.
    xdotool key Escape
    expect_exit "$game_pid" 0
}

test_close() {
    start_at_title
    "$helper" close "$window" || fail "could not send the close request"
    expect_exit "$game_pid" 0
}

test_second_copy() {
    start_at_title
    local first=$game_pid first_window=$window
    start_game "$game_folder"
    expect_exit "$game_pid" 255
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    window=$first_window
    shoot
    title_shown || fail "the first copy no longer shows its title"
    xdotool key Escape
    expect_exit "$first" 0
}

test_killed_copy() {
    start_at_title
    kill -KILL "$game_pid"
    wait "$game_pid" 2>/dev/null
    start_at_title
    xdotool key Escape
    expect_exit "$game_pid" 0
}

failure_lines_shown() {
    [ "$(count_color 0 32 440 16 FFFFFF)" -gt 200 ] && [ "$(count_color 0 49 170 16 FFFFFF)" -gt 100 ] &&
        [ "$(count_color 0 64 440 16 FFFFFF)" -gt 200 ] && [ "$(count_color 0 81 170 16 FFFFFF)" -gt 100 ]
}

test_no_bitmap() {
    mkdir "$work/elsewhere"
    start_at_title "$work/elsewhere"
    wait_for "the failure lines" failure_lines_shown
    [ "$(cell_pattern 0 32 FFFFFF)" = "$letter_e" ] || fail "the first line does not start at (0, 32)"
    [ "$(cell_pattern 0 64 FFFFFF)" = "$letter_e" ] || fail "the second line does not start at (0, 64)"
    [ "$(count_color 0 0 640 32 FFFFFF)" = 0 ] || fail "white above the first line"
    hold z 0.3
    sleep 0.5
    shoot
    title_shown || fail "Z left the title without the images"
    failure_lines_shown || fail "the failure lines went away"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

# presents_between FROM TO: presents in the frame log from FROM to TO (clock in ns).
presents_between() {
    awk -v from="$1" -v to="$2" '/^#/ { next } $1 >= from && $1 <= to { n++ } END { print n + 0 }' "$work/frames.log"
}

test_focus() {
    start_at_title "$game_folder" KELMO_FRAME_LOG="$work/frames.log"
    local root
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    local t0 t1 t2 t3 cpu_away_start cpu_away_end
    sleep 1
    t0=$("$helper" clock)
    sleep 1
    xdotool windowfocus --sync "$root" || fail "could not move the focus away"
    t1=$("$helper" clock)
    cpu_away_start=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat")
    sleep 1
    cpu_away_end=$(awk '{ print $14 + $15 }' "/proc/$game_pid/stat")
    t2=$("$helper" clock)
    xdotool windowfocus --sync "$window" || fail "could not give the focus back"
    sleep 1
    xdotool key Escape
    expect_exit "$game_pid" 0
    t3=$("$helper" clock)
    [ -s "$work/frames.log" ] || fail "no frame log written"
    local before away after
    before=$(presents_between "$t0" "$t1")
    away=$(presents_between "$t1" "$t2")
    after=$(presents_between "$t2" "$t3")
    log "presents: $before in the second before, $away while away, $after after; CPU ticks while away: $((cpu_away_end - cpu_away_start))"
    [ "$before" -gt 20 ] || fail "the game was not running before the focus moved"
    # The frame under way when the focus left may still be shown.
    [ "$away" -le 1 ] || fail "$away frames ran without the focus"
    [ "$after" -gt 20 ] || fail "the game did not go on once the focus was back"
}

case "$case_name" in
title | z_starts | z_with_left | esc | close | second_copy | killed_copy | no_bitmap | focus)
    start_xvfb
    "test_$case_name"
    log "PASS: $case_name"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
