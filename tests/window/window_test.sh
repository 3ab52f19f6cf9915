#!/bin/bash
# Real-window tests: drives the real game under a private Xvfb with xdotool and reads its
# screenshots. Usage: window_test.sh CASE KELMO WINDOW_HELPER
# The game's folder (beside KELMO) holds Bitmap/ and fonts/, as an unpacked game does. Where
# the screen's parts lie comes from the build's kelmo-replay --layout (layout_read): the
# checks here are that the window shows each part there, whole and nothing else.
set -u
case_name=$1
kelmo=$2
helper=$3
game_folder=$(dirname "$kelmo")
here=$(dirname "$0")
# shellcheck source=../../tools/lib/window.sh
. "$here/../../tools/lib/window.sh"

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

test_title() {
    start_at_title
    # "      Kelmo_v2.2": the K six text cells in.
    local kx=$((layout_title_x + 6 * layout_text_cell_width)) ky=$layout_title_y
    [ "$(cell_pattern "$kx" "$ky" FFC800)" = "$letter_k" ] || {
        cell_pattern "$kx" "$ky" FFC800 >&2
        fail "the K of Kelmo is not at ($kx, $ky) in (255, 200, 0)"
    }
    # Three lines 17 pixels apart, nothing but the text colour on black.
    local line
    for line in 0 1 2; do
        [ "$(count_color "$layout_title_x" $((layout_title_y + 17 * line)) 176 16 FFC800)" -gt 50 ] ||
            fail "title line $line missing"
    done
    local area=$((184 * 51)) x=$((layout_title_x - 3))
    local black yellow
    black=$(count_color "$x" "$layout_title_y" 184 51 000000)
    yellow=$(count_color "$x" "$layout_title_y" 184 51 FFC800)
    [ $((black + yellow)) = "$area" ] || fail "the title has other colours than its own: not a solid font"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

test_z_starts() {
    need_images
    start_at_title
    hold z 0.2
    wait_for "the title to go" title_gone
    # The field frame's top-left corner: the frame image as it is, drawn at its place.
    wait_for "the field frame" frame_corner_shown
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

test_no_bitmap() {
    mkdir "$work/elsewhere"
    start_at_title "$work/elsewhere"
    wait_for "the failure lines" failure_lines_shown
    local x1=$layout_tile_error_line_x y1=$layout_tile_error_line_y x2=$layout_frame_error_line_x y2=$layout_frame_error_line_y
    [ "$(cell_pattern "$x1" "$y1" FFFFFF)" = "$letter_e" ] || fail "the first line does not start at ($x1, $y1)"
    [ "$(cell_pattern "$x2" "$y2" FFFFFF)" = "$letter_e" ] || fail "the second line does not start at ($x2, $y2)"
    [ "$(count_color 0 0 640 "$y1" FFFFFF)" = 0 ] || fail "white above the first line"
    hold z 0.3
    sleep 0.5
    shoot
    title_shown || fail "Z left the title without the images"
    failure_lines_shown || fail "the failure lines went away"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

# A sound driver that fails: the game starts, plays and ends as ever, after one line that
# says it plays silent.
test_no_sound() {
    need_images
    start_at_title "$game_folder" SDL_AUDIODRIVER=no-such-driver
    hold z 0.2
    wait_for "the title to go" title_gone
    hold Left 0.3
    hold x 0.1
    hold Down 1
    xdotool key Escape
    expect_exit "$game_pid" 0
    local errors=$work/game-0.err
    [ "$(wc -l <"$errors")" = 1 ] && grep -q '^kelmo: no sound (.*); playing silent$' "$errors" ||
        fail "stderr is not the one line about sound: $(cat "$errors")"
}

# frames_between FROM TO: frames run in the frame log from FROM to TO (clock in ns), presented
# or not: a still picture is not presented, but its frames run.
frames_between() {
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
    before=$(frames_between "$t0" "$t1")
    away=$(frames_between "$t1" "$t2")
    after=$(frames_between "$t2" "$t3")
    log "frames: $before in the second before, $away while away, $after after; CPU ticks while away: $((cpu_away_end - cpu_away_start))"
    [ "$before" -gt 20 ] || fail "the game was not running before the focus moved"
    # The frame under way when the focus left may still be shown.
    [ "$away" -le 1 ] || fail "$away frames ran without the focus"
    [ "$after" -gt 20 ] || fail "the game did not go on once the focus was back"
}

# Rotation 0 of each block type, box rows 0 to 3 ('#' occupied): how a block enters the
# well and how the preview shows it.
shape_rows=(
    "....|.##.|.##.|...." # 0 square
    "....|####|....|...." # 1 bar
    "....|###.|#...|...." # 2 L
    "....|###.|..#.|...." # 3 J
    "....|##..|.##.|...." # 4 Z
    "....|.##.|##..|...." # 5 S
    "....|###.|.#..|...." # 6 T
)

# shape_cells TYPE ROW COLUMN: the cells rotation 0 of TYPE covers with its box's corner at
# (ROW, COLUMN), as sorted "row,column" words on one line.
shape_cells() {
    local rows i j cells=()
    IFS='|' read -r -a rows <<<"${shape_rows[$1]}"
    for i in 0 1 2 3; do
        for j in 0 1 2 3; do
            [ "${rows[i]:j:1}" = '#' ] && cells+=("$(($2 + i)),$(($3 + j))")
        done
    done
    printf '%s\n' "${cells[@]}" | sort | tr '\n' ' '
}

# tiles_at LEFT TOP ROWS COLUMNS: the tile pieces of the last shot in that block of cells,
# to $tile_cells as sorted "row,column" words on one line, their tile numbers to $tile_numbers.
tiles_at() {
    local r c what cells=()
    tile_numbers=
    for r in $(seq 0 $(($3 - 1))); do
        for c in $(seq 0 $(($4 - 1))); do
            what=${piece[$(($1 + layout_cell * c)),$(($2 + layout_cell * r))]}
            case $what in
            tile*)
                cells+=("$r,$c")
                [[ " $tile_numbers " == *" ${what#tile} "* ]] || tile_numbers+="${tile_numbers:+ }${what#tile}"
                ;;
            esac
        done
    done
    tile_cells=
    [ ${#cells[@]} = 0 ] || tile_cells=$(printf '%s\n' "${cells[@]}" | sort | tr '\n' ' ')
}

fail_with_grid() {
    grid_map >&2
    fail "$@"
}

# check_preview [TYPE_IN_PLAY]: the preview shows rotation 0 of one type other than the
# one in play, each cell in that type's tile, nothing else in its 4 x 4 cells.
check_preview() {
    local cells type
    tiles_at "$layout_preview_x" "$layout_preview_y" 4 4
    cells=$tile_cells
    type=$tile_numbers
    [[ "$type" =~ ^[0-6]$ ]] || fail "the preview shows tiles '$type', not one block"
    [ "$type" != "${1:-}" ] || fail "the preview shows type $type, the type in play"
    [ "$cells" = "$(shape_cells "$type" 0 0)" ] || fail "the preview of type $type covers $cells"
    local i j
    for i in 0 1 2 3; do
        for j in 0 1 2 3; do
            case ${piece[$((layout_preview_x + layout_cell * j)),$((layout_preview_y + layout_cell * i))]} in
            tile* | black) ;;
            *) fail "the preview cell ($i, $j) shows something else than a tile or black" ;;
            esac
        done
    done
    log "preview: type $type"
}

# meets X Y "RX RY RW RH": the cell-sized piece at (X, Y) overlaps the rectangle.
meets() {
    local rx ry rw rh
    read -r rx ry rw rh <<<"$3"
    [ $(($1 + layout_cell)) -gt "$rx" ] && [ "$1" -lt $((rx + rw)) ] && [ $(($2 + layout_cell)) -gt "$ry" ] && [ "$2" -lt $((ry + rh)) ]
}

# black_except "X Y W H"...: every piece of the last shot that meets none of the rectangles
# is black.
black_except() {
    local key x y rect rx ry rw rh skip
    for key in "${!piece[@]}"; do
        x=${key%,*}
        y=${key#*,}
        skip=
        for rect in "$@"; do
            read -r rx ry rw rh <<<"$rect"
            if [ $((x + 16)) -gt "$rx" ] && [ "$x" -lt $((rx + rw)) ] && [ $((y + 16)) -gt "$ry" ] && [ "$y" -lt $((ry + rh)) ]; then
                skip=1
                break
            fi
        done
        [ -n "$skip" ] || [ "${piece[$key]}" = black ] || fail_with_grid "stray drawing at ($x, $y): ${piece[$key]}"
    done
}

# Shots of the window alone, as fast as they come (a shot of the whole screen takes three
# times as long), until the field frame's corner shows; then the pieces of that shot are read.
# The block has had a few frames at most to fall.
wait_for_game_screen() {
    local i x=$layout_field_frame_x y=$layout_field_frame_y
    for i in $(seq 100); do
        import -window "$window" "$work/window.png" || fail "screenshot failed"
        if [ "$(convert "$work/window.png" -crop "${layout_cell}x$layout_cell+$x+$y" -alpha off -depth 8 -format '%#' info:)" = "${frame_piece[$x,$y]}" ]; then
            read_pieces
            return 0
        fi
    done
    fail "timed out waiting for the game screen"
}

test_first_game_frame() {
    need_images
    load_pieces "$game_folder"
    start_at_title
    # A tap, over before the first game frame: Z still held there would turn the block.
    xdotool key --delay 0 z
    wait_for_game_screen
    keep_shot first_game_frame
    # The block falls a row every 16 frames and a slow shot may come a row or two late, so its
    # row is read from the picture; its column and shape are not.
    local cells type row
    tiles_at "$layout_grid_x" "$layout_grid_y" "$layout_grid_rows" "$layout_grid_columns"
    cells=$tile_cells
    type=$tile_numbers
    [[ "$type" =~ ^[123]$ ]] || fail_with_grid "the first block shows tiles '$type', not the bar, the L or the J"
    row=$((${cells%%,*} - 1))
    [ "$cells" = "$(shape_cells "$type" "$row" 4)" ] ||
        fail_with_grid "the first block (type $type) covers $cells, not rotation 0 at column 4"
    log "first block: type $type, box at row $row, column 4"
    check_preview "$type"

    # The frame shows whole where the block does not cover it.
    local x y
    while read -r x y _; do
        case ${piece[$x,$y]} in
        frame | "tile$type") ;;
        *) fail_with_grid "the field frame's piece at ($x, $y) is not shown" ;;
        esac
    done <"$work/frame.ref"
    next_and_score_shown
    black_except "$(frame_rect)" "$(preview_rect)" "$(text_rect next NEXT)" "$(text_rect score 'SCORE 0')"
    xdotool key Escape
    expect_exit "$game_pid" 0
}

# The rectangles, as "X Y W H", of the field frame, of the preview's 4 x 4 cells, and of
# text_rect NAME TEXT: TEXT at the layout's place NAME.
frame_rect() { echo "$layout_field_frame_x $layout_field_frame_y $layout_field_frame_width $layout_field_frame_height"; }
preview_rect() { echo "$layout_preview_x $layout_preview_y $((4 * layout_cell)) $((4 * layout_cell))"; }
text_rect() {
    local x=layout_${1}_x y=layout_${1}_y
    echo "${!x} ${!y} $((${#2} * layout_text_cell_width)) $layout_text_cell_height"
}

# text_at NAME TEXT: the last shot shows TEXT in white at the layout's place NAME.
text_at() {
    local x=layout_${1}_x y=layout_${1}_y
    text_shown "${!x}" "${!y}" "$2" || fail "no white $2 at (${!x}, ${!y})"
}

# NEXT over the preview and, as long as nothing is scored, SCORE 0.
next_and_score_shown() {
    text_at next NEXT
    text_at score "SCORE 0"
}

game_over_shown() {
    [ "$(count_color "$layout_game_over_label_x" "$layout_game_over_label_y" $((10 * layout_text_cell_width)) \
        "$layout_text_cell_height" FFFFFF)" -gt 0 ]
}

test_topout_to_result() {
    need_images
    load_pieces "$game_folder"
    start_at_title
    xdotool key --delay 0 z
    wait_for_game_screen
    # Held Down locks every block where it lands: the stack grows in columns 4 to 7 until a
    # new block has no room, in about 10 to 20 s.
    xdotool keydown Down
    wait_tries=200 wait_for "the game to end" game_over_shown
    shoot
    keep_shot game_over
    read_pieces
    local image_size
    image_size=$(convert "$game_folder/Bitmap/gameover.png" -format '%w %h' info:)
    local image_rect="$layout_game_over_image_x $layout_game_over_image_y $image_size"
    image_shown "$layout_game_over_image_x" "$layout_game_over_image_y" "$game_folder/Bitmap/gameover.png" ||
        fail "gameover.png is not shown at ($layout_game_over_image_x, $layout_game_over_image_y)"
    text_at game_over_label "GameOver!!"
    text_at game_over_prompt "Push Z Key TO RESULT"
    # Blocks dropped straight down never fill a row, so nothing is scored.
    next_and_score_shown
    check_preview

    # The stack stays in view, every landed cell in the over-block tile; no cell in a block
    # colour remains. Cells under the game-over image, NEXT and the prompt are theirs. The
    # well is columns first to last of rows 0 to bottom of the grid.
    local first=$(((layout_well_x - layout_grid_x) / layout_cell)) rows=$((layout_well_height / layout_cell))
    local last=$((first + layout_well_width / layout_cell - 1)) bottom_row=$((rows - 1))
    local r c x y what over=0 top=0 bottom=0 theirs rect
    for r in $(seq 0 $((layout_grid_rows - 1))); do
        for c in $(seq 0 $((layout_grid_columns - 1))); do
            x=$((layout_grid_x + layout_cell * c))
            y=$((layout_grid_y + layout_cell * r))
            theirs=
            for rect in "$image_rect" "$(text_rect next NEXT)" "$(text_rect game_over_prompt 'Push Z Key TO RESULT')"; do
                meets "$x" "$y" "$rect" && theirs=1
            done
            [ -n "$theirs" ] && continue
            what=${piece[$x,$y]}
            if [ -n "${frame_piece[$x,$y]:-}" ]; then
                [ "$what" = frame ] || { [ "$what" = over ] && [ "$c" -ge "$first" ] && [ "$c" -le "$last" ] && [ "$r" -le "$bottom_row" ]; } ||
                    fail_with_grid "grid cell ($r, $c) shows $what, not the frame or the over-block tile"
            else
                [ "$what" = black ] || { [ "$what" = over ] && [ "$r" = 0 ] && [ "$c" -ge "$first" ] && [ "$c" -le "$last" ]; } ||
                    fail_with_grid "grid cell ($r, $c) shows $what outside the frame"
            fi
            if [ "$what" = over ]; then
                over=$((over + 1))
                if [ "$c" -lt 4 ] || [ "$c" -gt 7 ]; then
                    fail_with_grid "a landed cell at column $c, where no block went"
                fi
                [ "$r" -le 2 ] && top=$((top + 1))
                [ "$r" = "$bottom_row" ] && bottom=$((bottom + 1))
            fi
        done
    done
    grid_map >&2
    log "over-block cells in view: $over ($top in rows 0 to 2, $bottom in row $bottom_row)"
    [ "$top" -gt 0 ] || fail_with_grid "the stack does not reach the entry rows"
    [ "$bottom" -gt 0 ] || fail_with_grid "the stack does not stand on the floor"
    # The frame with the well's row 0 above it.
    local frame_and_entry="$layout_field_frame_x $layout_grid_y $layout_field_frame_width $((layout_field_frame_y + layout_field_frame_height - layout_grid_y))"
    black_except "$frame_and_entry" "$(preview_rect)" "$(text_rect score 'SCORE 0')" "$image_rect" \
        "$(text_rect game_over_label 'GameOver!!')" "$(text_rect game_over_prompt 'Push Z Key TO RESULT')"

    xdotool keyup Down
    # The result screen: the image, and the final score drawn over it.
    render_text 0 "$work/score.png"
    convert "$game_folder/Bitmap/Result.bmp" -alpha off \( "$work/score.png" -transparent black \) \
        -geometry "+$layout_result_score_x+$layout_result_score_y" -composite -alpha off "$work/result-want.png"
    hold z 0.2
    wait_for "the result screen" sh -c "[ \"\$(compare -metric AE '$work/window.png' '$work/result-want.png' null: 2>&1)\" = 0 ]"
    keep_shot result
    xdotool key Escape
    expect_exit "$game_pid" 0
}

case "$case_name" in
title | z_starts | z_with_left | esc | close | second_copy | killed_copy | no_bitmap | focus | first_game_frame | topout_to_result | no_sound)
    start_xvfb
    layout_read
    "test_$case_name"
    log "PASS: $case_name"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
