#!/bin/bash
# Hostile image files in the game's Bitmap folder, in a real window under a private Xvfb.
# Usage: hostile_images_test.sh ROW KELMO
#
# Each row puts one kind of bad file in place of the game's images, twice:
#   - as the tile strip and the field frame: both failure lines show, Z does not leave the
#     title, Esc ends the game with 0;
#   - as the other three images: no failure line, Z starts the game, the field frame shows,
#     Esc ends the game with 0.
# The row at_caps is the largest picture the game still loads: it shows no failure line and
# the game plays in both runs.
# Each time the game's peak memory (VmHWM) must stay within 32 MB of a run with the shipped
# images in the same test. The figures are logged; the delay of the first frame is a
# benchmark figure, not checked here.
set -u
row=$1
kelmo=$2
game_folder=$(dirname "$kelmo")
here=$(dirname "$0")
# shellcheck source=../../tools/lib/window.sh
. "$here/../../tools/lib/window.sh"

# What one image file may add to the game's peak memory, in kB.
bound_kb=$((32 * 1024))
# In a sanitizer build, freed blocks wait in AddressSanitizer's quarantine (up to 256 MB)
# and the peak measures that more than the game. Without the quarantine the figures come
# within half a megabyte of the plain build's, so the bound holds there too. A plain build
# ignores the variable.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
# ctest's code for a skipped test (SKIP_RETURN_CODE in CMakeLists.txt).
skipped=77

essential=(tetblock.bmp FieldFrame.png)
others=(Result.bmp gameover.png tetblockover.bmp)

# make_bad FOLDER NAME: puts this row's bad file in FOLDER/Bitmap/NAME, made from the
# shipped file of that name.
make_bad() {
    local file=$1/Bitmap/$2 source=$game_folder/Bitmap/$2 size
    rm -f "$file"
    case $row in
    fifo) mkfifo "$file" ;;
    directory) mkdir "$file" ;;
    symlink_loop) ln -s "$2" "$file" ;;
    unreadable) cp "$source" "$file" && chmod 000 "$file" ;;
    empty) : >"$file" ;;
    truncated_8 | truncated_30) head -c "${row#truncated_}" "$source" >"$file" ;;
    truncated_half)
        size=$(stat -c %s "$source")
        head -c $((size / 2)) "$source" >"$file"
        ;;
    header_huge | valid_huge | wrong_magic | at_caps) python3 "$here/hostile_image.py" "$row" "$source" "$file" ;;
    *) fail "unknown row $row" ;;
    esac || fail "could not make $file"
}

# A game folder of its own: the program's Bitmap copied, the given names made bad.
# Readable by everyone, for the unprivileged run, which also gets a copy of the program and
# its font: the build folder may lie where that user cannot reach it (a private clone).
make_folder() {
    local folder=$1 name
    shift
    mkdir -p "$folder"
    cp -r "$game_folder/Bitmap" "$folder/"
    chmod 755 "$folder" "$folder/Bitmap"
    if [ ${#as_user[@]} -gt 0 ]; then
        cp "$kelmo" "$folder/kelmo" && cp -r "$game_folder/fonts" "$folder/" && chmod -R a+rX "$folder/fonts" ||
            fail "could not copy the game into $folder"
    fi
    for name in "$@"; do
        make_bad "$folder" "$name"
    done
}

# peak_kb PID: the process's peak resident memory so far.
peak_kb() {
    awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"
}

# The unreadable row needs a user the file's mode applies to: root reads anything.
as_user=()
if [ "$row" = unreadable ] && [ "$(id -u)" = 0 ]; then
    if ! id nobody >/dev/null 2>&1 || ! command -v setpriv >/dev/null; then
        echo "SKIP: the unreadable row needs the user nobody and setpriv when run as root" >&2
        exit $skipped
    fi
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi

# start_as FOLDER: the game in FOLDER at its title, as the row's user.
start_as() {
    if [ ${#as_user[@]} -gt 0 ]; then
        # Everything the game reads must be open to that user, its lock folder its own.
        local runtime=$work/runtime-nobody
        mkdir -p -m 700 "$runtime" && chown nobody "$runtime"
        chmod 711 "$work"
        local kelmo=$1/kelmo
        start_at_title "$1" XDG_RUNTIME_DIR="$runtime" HOME=/nonexistent "${as_user[@]}"
    else
        start_at_title "$1"
    fi
}


check_peak() {
    local what=$1 peak
    peak=$(peak_kb "$game_pid")
    log "peak memory, $row as $what: ${peak} kB (shipped images: ${baseline_kb} kB, $(printf %+d $((peak - baseline_kb))) kB)"
    [ "$peak" -le $((baseline_kb + bound_kb)) ] ||
        fail "peak memory ${peak} kB is more than 32 MB over the shipped images' ${baseline_kb} kB"
}

start_xvfb
command -v python3 >/dev/null || fail "python3 is missing"
# From the build's kelmo-replay, before the cases start copies of the game elsewhere.
layout_read

# The shipped images, for the memory baseline, the game played into its field as below.
make_folder "$work/shipped"
start_as "$work/shipped"
hold z 0.2
wait_for "the field frame" frame_corner_shown
baseline_kb=$(peak_kb "$game_pid")
xdotool key Escape
expect_exit "$game_pid" 0

# The tile strip and the field frame bad: the failure lines, and the title stays.
make_folder "$work/essential" "${essential[@]}"
start_as "$work/essential"
if [ "$row" = at_caps ]; then
    no_failure_lines || fail "a failure line for pictures within the caps"
    hold z 0.2
    wait_for "the title to go" title_gone
else
    wait_for "the failure lines" failure_lines_shown
    hold z 0.3
    sleep 0.3
    shoot
    title_shown || fail "Z left the title without the tile strip and the field frame"
    failure_lines_shown || fail "the failure lines went away"
fi
check_peak "tile strip and field frame"
xdotool key Escape
expect_exit "$game_pid" 0

# The other three bad: no line, and the game plays.
make_folder "$work/others" "${others[@]}"
start_as "$work/others"
no_failure_lines || fail "a failure line for an image that has none"
hold z 0.2
wait_for "the field frame" frame_corner_shown
check_peak "result, game-over and over-block images"
xdotool key Escape
expect_exit "$game_pid" 0
log "PASS: $row"
