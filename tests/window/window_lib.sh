# Shared by the real-window tests and the pacing measurement: a private Xvfb, the game
# started and found, screenshots read pixel by pixel. Source it from bash.
#
# Needs Xvfb, xdotool, xdpyinfo and ImageMagick (import, convert, compare).

work=$(mktemp -d "${TMPDIR:-/tmp}/kelmo-window.XXXXXX")
chmod 700 "$work"
xvfb_pid=
game_pids=()

log() { echo "[$(date +%T)] $*" >&2; }
fail() {
    log "FAIL: $*"
    local errors
    for errors in "$work"/game-*.err; do
        [ -s "$errors" ] && { echo "--- ${errors##*/}:"; cat "$errors"; } >&2
    done
    exit 1
}

cleanup() {
    local pid
    for pid in "${game_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null
    done
    sleep 0.2
    for pid in "${game_pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null
    done
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

require_tools() {
    local tool
    for tool in Xvfb xdotool xdpyinfo import convert compare; do
        command -v "$tool" >/dev/null || fail "$tool is missing (packages xvfb, xdotool, x11-utils, imagemagick)"
    done
}

# A display of our own, numbered by Xvfb itself so parallel tests never collide. The
# game's instance lock goes to a runtime folder of our own as well. Without -noreset the
# server resets whenever its last client leaves (the readiness check, a screenshot), and a
# game connecting during the reset finds no display.
start_xvfb() {
    require_tools
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
    unset SDL_VIDEODRIVER WAYLAND_DISPLAY KELMO_FRAME_LOG
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$work/display" 2>"$work/xvfb.log" &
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

# start_game FOLDER [VAR=VALUE...]: runs the game in FOLDER; its pid goes to $game_pid.
# In a sanitizer build the game keeps its memory checks but not the leak report at exit:
# the system's GL, X11 and D-Bus libraries leave blocks behind that are not the game's
# (the kit's own allocations are checked by the platform unit tests).
start_game() {
    local folder=$1
    shift
    (cd "$folder" && exec env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@" "$kelmo" \
        2>"$work/game-${#game_pids[@]}.err") &
    game_pid=$!
    game_pids+=("$game_pid")
}

# find_window PID: the game's window id to $window, its position to $window_x/$window_y.
find_window() {
    local pid=$1 i
    window=
    for i in $(seq 100); do
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
        [ -n "$window" ] && break
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            fail "the game ended (status $?) before showing its window"
        fi
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window for pid $pid"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    window_x=$X
    window_y=$Y
    [ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "window is ${WIDTH}x$HEIGHT, not 640x480"
}

# Takes a screenshot of the game window into $work/window.png.
shoot() {
    import -window root "$work/screen.png" || fail "screenshot failed"
    convert "$work/screen.png" -crop "640x480+$window_x+$window_y" +repage "$work/window.png"
}

# count_color X Y W H RRGGBB: pixels of exactly that colour in the rectangle of the last shot.
count_color() {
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

# The second line of the title, "*PUSH Z KEY TO START!*", at (223, 217) in (255, 200, 0).
title_pixels() {
    count_color 223 217 176 16 FFC800
}

# wait_for DESCRIPTION COMMAND...: takes shots until the command succeeds (about 10 s).
wait_for() {
    local what=$1 i
    shift
    for i in $(seq 50); do
        shoot
        "$@" && return 0
        sleep 0.2
    done
    fail "timed out waiting for $what"
}

title_shown() { [ "$(title_pixels)" -gt 100 ]; }
title_gone() { [ "$(title_pixels)" -eq 0 ]; }

# wait_exit PID: the game's exit status, once it has ended (fails after about 10 s).
wait_exit() {
    local pid=$1 i
    for i in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "pid $pid did not end"
    wait "$pid"
}

# hold KEY SECONDS: keeps a key down, as a player holds it.
hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}
