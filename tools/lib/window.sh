# Shared by the real-window tests, the benchmarks in real windows, the package checks and the
# smoke tests of the cross builds: a private Xvfb, the game started and found, screenshots
# read pixel by pixel. Source it from bash; it works with and without set -e.
#
# Needs Xvfb, xdotool, xdpyinfo and ImageMagick (import, convert, compare).
#
# A script that runs the game some other way may, after sourcing, redefine start_game, set
# window_search (xdotool search's options after --pid, a name pattern last), window_tries
# and exit_tries (in tenths of a second), and redefine the two hooks below.
#
# Where the screen's parts lie comes from the build (layout_read, below), never from here.

# shellcheck source=build_facts.sh
. "$(dirname "${BASH_SOURCE[0]}")/build_facts.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/kelmo-window.XXXXXX")
chmod 700 "$work"
xvfb_pid=
game_pids=()
# Arguments start_game gives the game (kelmo --watch FILE, for one), and the file it gives
# it as standard input (none: /dev/null, as for any command run in the background).
game_args=()
game_input=
window_search=(--onlyvisible)

# Hooks: stop_more runs once the games are stopped and before the display goes; on_fail
# runs when a check fails, before the script ends.
stop_more() { :; }
on_fail() { :; }
# after_window runs once start_at_title has found the window, before it waits for the title.
after_window() { :; }

log() { echo "[$(date +%T)] $*" >&2; }
fail() {
    log "FAIL: $*"
    local errors
    for errors in "$work"/game-*.err; do
        [ -s "$errors" ] && { echo "--- ${errors##*/}:"; cat "$errors"; } >&2
    done
    on_fail
    exit 1
}

cleanup() {
    local pid
    for pid in "${game_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    sleep 0.2
    for pid in "${game_pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    stop_more
    if [ -n "$wm_pid" ]; then
        kill -TERM "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

require_tools() {
    local tool
    for tool in Xvfb xdotool xdpyinfo xwininfo xprop import convert compare; do
        command -v "$tool" >/dev/null || fail "$tool is missing (packages xvfb, xdotool, x11-utils, imagemagick)"
    done
}

# Nothing of the caller's session reaches the game: not its Wayland display, its SDL
# hints or driver choice, nor its session bus. With no bus address libdbus would look for a
# bus through X11 autolaunch on our display (and could leave a daemon behind); an address
# that leads nowhere makes SDL's D-Bus helpers fail at once, as on a machine without a bus.
hold_own_environment() {
    local name
    for name in $(compgen -e); do
        case $name in SDL_*) unset "$name" ;; esac
    done
    unset WAYLAND_DISPLAY WAYLAND_SOCKET XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XMODIFIERS GTK_IM_MODULE \
        QT_IM_MODULE KELMO_FRAME_LOG KELMO_SCALE KELMO_PRESENT XDG_CACHE_HOME
    # The game keeps a replay of every run in the data folder: ours, not the caller's.
    export XDG_DATA_HOME="$work/data"
    # And its sound setting in the settings folder: ours too (M in a test must not mute the caller's game).
    export XDG_CONFIG_HOME="$work/config"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus"
    # Sound goes nowhere: no noise from tests, and the same result with or without a sound card.
    export SDL_AUDIODRIVER=dummy
}

# A display of our own, numbered by Xvfb itself so parallel tests never collide. The
# game's instance lock goes to a runtime folder of our own as well. Without -noreset the
# server resets whenever its last client leaves (the readiness check, a screenshot), and a
# game connecting during the reset finds no display.
start_xvfb() {
    require_tools
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
    hold_own_environment
    Xvfb -displayfd 9 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset 9>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    local i
    for i in $(seq 100); do
        if [ -s "$work/display" ]; then
            export DISPLAY=":$(head -n1 "$work/display")"
            xdpyinfo >/dev/null 2>&1 && return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$work/xvfb.log" >&2
    fail "Xvfb did not start"
}

# start_game FOLDER [VAR=VALUE...]: runs the game in FOLDER, with the arguments in
# $game_args; its pid goes to $game_pid.
# In a sanitizer build the game runs with every check, its leak report at exit too (Mesa's
# GL driver is kept loaded until then so that its own blocks are named and let through,
# tools/sanitize/sanitizer_defaults.cpp).
start_game() {
    local folder=$1
    shift
    (cd "$folder" && exec env "$@" "$kelmo" "${game_args[@]}" \
        2>"$work/game-${#game_pids[@]}.err") <"${game_input:-/dev/null}" &
    game_pid=$!
    game_pids+=("$game_pid")
}

# find_window PID [WxH|any]: the game's window id to $window, its position to
# $window_x/$window_y and its size to $window_width/$window_height. The window must be
# 640x480 unless another size, or any, is named.
find_window() {
    local pid=$1 size=${2:-640x480} i geometry
    window=
    WIDTH= HEIGHT= X= Y=
    for i in $(seq "${window_tries:-100}"); do
        window=$(xdotool search --pid "$pid" "${window_search[@]}" 2>/dev/null | head -n1) || true
        # A window can go between the search and the question (a program that opens its
        # window again): then search again.
        if [ -n "$window" ] && geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null); then
            eval "$geometry"
            break
        fi
        window=
        if ! kill -0 "$pid" 2>/dev/null; then
            local status=0
            wait "$pid" || status=$?
            fail "the game ended (status $status) before showing its window"
        fi
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window for pid $pid"
    # A window just mapped may not have its final size yet: look again for a moment.
    for i in $(seq 20); do
        [ "$size" = any ] || [ "${WIDTH}x$HEIGHT" = "$size" ] && break
        sleep 0.1
        geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null) || fail "window $window is gone"
        eval "$geometry"
    done
    window_x=$X
    window_y=$Y
    window_width=$WIDTH
    window_height=$HEIGHT
    [ "$size" = any ] || [ "${WIDTH}x$HEIGHT" = "$size" ] || fail "window is ${WIDTH}x$HEIGHT, not $size"
}

# window_geometry: the window's absolute position and size now, to $window_x, $window_y,
# $window_width and $window_height (xwininfo is right under a reparenting window manager too).
window_geometry() {
    local info
    info=$(xwininfo -id "$window" 2>/dev/null) || fail "window $window is gone"
    window_x=$(awk -F: '/Absolute upper-left X/ { print $2 + 0 }' <<<"$info")
    window_y=$(awk -F: '/Absolute upper-left Y/ { print $2 + 0 }' <<<"$info")
    window_width=$(awk -F: '/^ *Width/ { print $2 + 0 }' <<<"$info")
    window_height=$(awk -F: '/^ *Height/ { print $2 + 0 }' <<<"$info")
}

# picture_fit W H: where the game's picture lands in a W x H window, as the test expects it:
# the largest 4:3 rectangle that fits (its limiting side filled, the other rounded to the
# nearest pixel), centred; with picture_rule=whole (the game run with KELMO_SCALE=whole), the
# largest whole multiple of 640 x 480 that fits (never below 1), centred. Sets $picture_x,
# $picture_y, $picture_width, $picture_height, and $picture_scale: the whole multiple the
# picture is shown at, or 0 between multiples.
picture_rule=fill
picture_fit() {
    local w=$1 h=$2 across=$(($1 / 640)) down=$(($2 / 480))
    if [ "$picture_rule" = whole ] && [ "$across" -ge 1 ] && [ "$down" -ge 1 ]; then
        picture_scale=$((across < down ? across : down))
        picture_width=$((640 * picture_scale))
        picture_height=$((480 * picture_scale))
    else
        # Below 1x both rules fill.
        if [ $((w * 480)) -le $((h * 640)) ]; then
            picture_width=$w
            picture_height=$(((w * 480 * 2 + 640) / 1280))
        else
            picture_width=$(((h * 640 * 2 + 480) / 960))
            picture_height=$h
        fi
        picture_scale=0
        [ $((picture_width % 640)) = 0 ] && [ "$picture_height" = $((picture_width / 640 * 480)) ] &&
            picture_scale=$((picture_width / 640))
    fi
    picture_x=$(((w - picture_width) / 2))
    picture_y=$(((h - picture_height) / 2))
}

# Takes a screenshot of the game window: the whole window into $work/whole.png, and the
# game's 640 x 480 picture, sampled back to 1x from wherever and at whatever size the window
# shows it (picture_fit), into $work/window.png. Each game pixel is read at its centre. At a
# whole multiple, and from 2x up, that gives the picture back exactly. Between 1x and 2x a
# game pixel's centre may fall on the real pixel that its edge with a neighbour blurs over,
# mixed with at most 1/scale - 1/2 of that neighbour: $shot_fuzz is that share in percent
# (and 0 where the shot is exact), and the helpers below that compare colours allow it.
shot_fuzz=0
shoot() {
    window_geometry
    picture_fit "$window_width" "$window_height"
    shot_fuzz=0
    if [ "$picture_scale" = 0 ]; then
        shot_fuzz=$(awk -v w="$picture_width" 'BEGIN { f = 100 * (640 / w - 0.5); print (f > 0 ? int(f) + 3 : 0) }')
    fi
    import -window root "$work/screen.png" || fail "screenshot failed"
    convert "$work/screen.png" -crop "${window_width}x$window_height+$window_x+$window_y" +repage "$work/whole.png"
    convert "$work/whole.png" -crop "${picture_width}x$picture_height+$picture_x+$picture_y" +repage \
        -sample 640x480\! "$work/window.png"
}

# start_wm: a light window manager (openbox) on our display, for what only a window manager
# does: fullscreen, maximising. Stopped with the display.
wm_pid=
start_wm() {
    command -v openbox >/dev/null || fail "openbox is missing (package openbox)"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    local i
    for i in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$work/openbox.log" >&2
    fail "openbox did not start"
}

# keep_shot NAME: with KELMO_WINDOW_SHOTS naming a folder, keeps the last shot there as
# NAME.png, to be looked at by a person.
keep_shot() {
    [ -z "${KELMO_WINDOW_SHOTS:-}" ] || cp "$work/window.png" "$KELMO_WINDOW_SHOTS/$1.png"
}

# count_color X Y W H RRGGBB: pixels of exactly that colour in the rectangle of the last shot
# (within $shot_fuzz between 1x and 2x).
count_color() {
    if [ "$shot_fuzz" != 0 ]; then
        local differ
        convert "$work/window.png" -crop "$3x$4+$1+$2" +repage -alpha off "$work/count.png"
        convert "$work/count.png" -fill "#$5" -colorize 100 "$work/count-want.png"
        differ=$(compare -metric AE -fuzz "$shot_fuzz%" "$work/count.png" "$work/count-want.png" null: 2>&1)
        echo $(($3 * $4 - differ))
        return
    fi
    convert "$work/window.png" -crop "$3x$4+$1+$2" +repage -alpha off -depth 8 -format %c histogram:info:- |
        awk -v want="#$5" 'toupper($3) == toupper(want) { n += $1 } END { print n + 0 }'
}

# cell_pattern X Y RRGGBB: the 8 x 16 cell at (X, Y) as 16 rows of '#' (that colour) and '.'.
cell_pattern() {
    convert "$work/window.png" -crop "8x16+$1+$2" +repage -alpha off -depth 8 txt:- |
        awk -v want="#$3" 'NR > 1 {
            split($1, at, /[,:]/); lit[at[2], at[1]] = (toupper($3) == toupper(want)) ? "#" : "."
        } END {
            for (y = 0; y < 16; y++) { row = ""; for (x = 0; x < 8; x++) row = row lit[y, x]; print row }
        }'
}

# The game screen's layout: layout_read sets layout_NAME or layout_NAME_FIELD for each number
# of the line kelmo-replay --layout prints (display/layout.h): layout_cell, layout_well_x,
# layout_title_y, layout_field_frame_width and so on. It runs $layout_command (an array: a
# kelmo-replay, perhaps under an emulator), by default the kelmo-replay of the build folder
# that holds $kelmo, and runs it only once (its answer is kept in $work/layout.vars, for
# subshells too). The helpers here that look for a part of the screen call it themselves.
layout_command=()
layout_read() {
    [ -n "${layout_cell:-}" ] && return 0
    # shellcheck disable=SC1091
    if [ -s "$work/layout.vars" ]; then . "$work/layout.vars" && return 0; fi
    if [ ${#layout_command[@]} = 0 ]; then
        layout_command=("$(kelmo_replay_program "$(dirname "${kelmo:?layout_read: no layout_command and no \$kelmo}")")")
    fi
    local line assignments
    line=$("${layout_command[@]}" --layout 2>"$work/layout.err") ||
        fail "no layout from ${layout_command[*]} --layout: $(head -c 400 "$work/layout.err")"
    # One level of objects: {"cell":16,"well":{"x":240,...},...}. Names are checked to be
    # plain words and values whole numbers before they become variables.
    assignments=$(tr -d ' \r\n' <<<"$line" | grep -o '"[a-z_]*":{\|"[a-z_]*":-\?[0-9]\+\|}' |
        awk -F'"' '/:\{$/ { prefix = $2 "_"; next }
                   /^}$/ { prefix = ""; next }
                   { split($3, v, ":"); printf "layout_%s%s=%d\n", prefix, $2, v[2] }')
    eval "$assignments"
    echo "$assignments" >"$work/layout.vars"
    [ -n "${layout_cell:-}" ] && [ -n "${layout_well_x:-}" ] && [ -n "${layout_title_x:-}" ] ||
        fail "the layout from ${layout_command[*]} --layout lacks the cell, the well or the title: $line"
}

# The second line of the title, "*PUSH Z KEY TO START!*", 17 pixels under the title's place,
# in (255, 200, 0).
title_pixels() {
    layout_read
    count_color "$layout_title_x" $((layout_title_y + 17)) 176 16 FFC800
}

# wait_for DESCRIPTION COMMAND...: takes shots until the command succeeds (about 10 s;
# set wait_tries for longer, each try is a shot and 0.2 s).
wait_for() {
    local what=$1 i
    shift
    for i in $(seq "${wait_tries:-50}"); do
        shoot
        "$@" && return 0
        sleep 0.2
    done
    fail "timed out waiting for $what"
}

title_shown() { layout_read && [ "$(title_pixels)" -gt 100 ]; }
title_gone() { layout_read && [ "$(title_pixels)" -eq 0 ]; }

# frame_corner_shown [FOLDER]: the last shot shows the field frame's top-left cell, as
# FOLDER/Bitmap/FieldFrame.png has it (default: $game_folder), at the frame's place: the game
# screen is up.
frame_corner_shown() {
    layout_read
    convert "${1:-$game_folder}/Bitmap/FieldFrame.png" -alpha off -crop "${layout_cell}x$layout_cell+0+0" +repage \
        "$work/frame-corner.png" || fail "cannot read ${1:-$game_folder}/Bitmap/FieldFrame.png"
    image_shown "$layout_field_frame_x" "$layout_field_frame_y" "$work/frame-corner.png"
}

# The two failure lines of missing images (the tile strip's and the field frame's), each of
# two text lines 17 pixels apart, in white at their places.
failure_lines_shown() {
    layout_read
    local line x y
    for line in "$layout_tile_error_line_x $layout_tile_error_line_y" "$layout_frame_error_line_x $layout_frame_error_line_y"; do
        read -r x y <<<"$line"
        [ "$(count_color "$x" "$y" 440 16 FFFFFF)" -gt 200 ] && [ "$(count_color "$x" $((y + 17)) 170 16 FFFFFF)" -gt 100 ] ||
            return 1
    done
}
# no_failure_lines: no white from the first failure line's place down over four text lines.
no_failure_lines() {
    layout_read
    [ "$(count_color 0 "$layout_tile_error_line_y" 640 $((4 * layout_text_cell_height)) FFFFFF)" = 0 ]
}

# wait_exit PID: the game's exit status, once it has ended (fails after about 10 s, or
# exit_tries tenths of a second).
wait_exit() {
    local pid=$1 i
    for i in $(seq "${exit_tries:-100}"); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "pid $pid did not end"
    wait "$pid"
}

# expect_exit PID STATUS: the game ends (see wait_exit) with that exit status.
expect_exit() {
    local pid=$1 want=$2 status
    wait_exit "$pid"
    status=$?
    [ "$status" = "$want" ] || fail "exit status $status, expected $want"
}

# start_at_title [FOLDER [VAR=VALUE...]]: starts the game (in FOLDER, default $game_folder)
# and waits for its title screen.
start_at_title() {
    start_game "${1:-${game_folder:-}}" "${@:2}"
    find_window "$game_pid"
    after_window
    wait_for "the title" title_shown
}

# hold KEY SECONDS: keeps a key down, as a player holds it.
hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# The screen as a lattice of 16 x 16 pieces. Every grid cell, the field frame, the preview
# and most texts' cells lie on it, so one pass tells which image each piece shows.

# piece_signatures IMAGE [DX DY]: "X Y SIGNATURE" for each 16 x 16 piece of IMAGE, placed
# as if the image were drawn at (DX, DY). Equal pixels give equal signatures.
piece_signatures() {
    convert "$1" -alpha off -depth 8 -crop 16x16 -format '%X %Y %#\n' info: |
        awk -v dx="${2:-0}" -v dy="${3:-0}" '{ print $1 + dx, $2 + dy, $3 }'
}

# load_pieces FOLDER: what the game's images in FOLDER/Bitmap look like piece by piece: the
# seven tiles (tile0 to tile6), the over-block tile (over), black, and the field frame as
# drawn at its place (also in frame_piece[X,Y]).
declare -A frame_piece
load_pieces() {
    local bitmap=$1/Bitmap
    {
        piece_signatures "$bitmap/tetblock.bmp" | awk '{ print $3, "tile" $1 / 16 }'
        piece_signatures "$bitmap/tetblockover.bmp" | awk '{ print $3, "over" }'
        convert -size 16x16 xc:black "$work/black.png"
        piece_signatures "$work/black.png" | awk '{ print $3, "black" }'
    } >"$work/pieces.ref"
    layout_read
    piece_signatures "$bitmap/FieldFrame.png" "$layout_field_frame_x" "$layout_field_frame_y" >"$work/frame.ref"
    frame_piece=()
    local x y signature
    while read -r x y signature; do
        frame_piece[$x,$y]=$signature
    done <"$work/frame.ref"
}

# read_pieces: sorts every piece of the last shot into piece[X,Y]: tile0 to tile6, over,
# black, frame (the field frame's own piece at that place) or other.
declare -A piece
read_pieces() {
    piece=()
    local x y what
    while read -r x y what; do
        piece[$x,$y]=$what
    done < <(piece_signatures "$work/window.png" | awk '
        FILENAME == ARGV[1] { name[$1] = $2; next }
        FILENAME == ARGV[2] { frame[$1, $2] = $3; next }
        {
            what = "other"
            if ($3 in name) what = name[$3]
            else if (frame[$1, $2] == $3) what = "frame"
            print $1, $2, what
        }' "$work/pieces.ref" "$work/frame.ref" -)
}

# grid_map: the grid of the last shot, a line a row: a tile's number, o for the over-block
# tile, . for black or the frame, ? for anything else.
grid_map() {
    local r c what line
    layout_read
    for r in $(seq 0 $((layout_grid_rows - 1))); do
        line=
        for c in $(seq 0 $((layout_grid_columns - 1))); do
            what=${piece[$((layout_grid_x + layout_cell * c)),$((layout_grid_y + layout_cell * r))]}
            case $what in
            tile*) line+=${what#tile} ;;
            over) line+=o ;;
            black | frame) line+=. ;;
            *) line+='?' ;;
            esac
        done
        echo "$line"
    done
}

# render_text TEXT FILE: TEXT in white on black as the game's font draws it, 8 x 16 a
# character, rendered by ImageMagick from the font file the game ships ($game_folder/fonts).
render_text() {
    convert -background black -fill white -font "$game_folder/fonts/unifont-ascii.otf" -pointsize 16 +antialias \
        label:"$1" -alpha off -crop "$((8 * ${#1}))x16+0+0" +repage "$2"
}

# text_shown X Y TEXT: the last shot shows TEXT in white at (X, Y) on black, pixel for pixel
# (within $shot_fuzz).
text_shown() {
    render_text "$3" "$work/text-want.png"
    convert "$work/window.png" -crop "$((8 * ${#3}))x16+$1+$2" +repage "$work/text-shown.png"
    [ "$(compare -metric AE -fuzz "$shot_fuzz%" "$work/text-shown.png" "$work/text-want.png" null: 2>&1)" = 0 ]
}

# image_shown X Y FILE: the last shot shows the image FILE (opaque, 1:1) at (X, Y) (within
# $shot_fuzz).
image_shown() {
    local size
    size=$(convert "$3" -format '%wx%h' info:)
    convert "$3" -alpha off "$work/image-want.png"
    convert "$work/window.png" -crop "$size+$1+$2" +repage "$work/image-shown.png"
    [ "$(compare -metric AE -fuzz "$shot_fuzz%" "$work/image-shown.png" "$work/image-want.png" null: 2>&1)" = 0 ]
}
