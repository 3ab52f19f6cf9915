#!/usr/bin/env bash
# Builds the Debian package for this machine and checks it (tools/lib/deb.sh: its files,
# lintian, installed, purged, nothing left). Installed: the launcher passes the program's
# options on, kelmo-replay verifies a replay; the game is started from an unrelated folder
# under its own Xvfb: the title screen shows, Esc ends it with exit code 0 and keeps its
# replay, which the launcher then watches named by a path relative to where it starts; then
# once as a native Wayland client under a headless sway, closed by the compositor: exit code 0.
# The desktop knows a .kelr file as Kelmo's replay type (xdg-mime, with File::MimeInfo, by
# name and by its first bytes) and opens it with the replay entry; a replay the desktop entry
# cannot watch is told in a message box. The committed icons are checked against
# tools/make_assets.py first, and packaging/desktop-install.sh (the portable folder's way into
# one user's menus) installs and removes the same desktop files before the package is there.
#   packaging/check-package.sh [BUILD_DIR]     (default: build-deb/ in the repository)
# Run it as root on a Debian machine where the package is not installed (CI does).
# tools/arm64/check-package.sh checks the arm64 package the same way.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build-deb}")


"$top/tools/install-deps.sh" only lintian desktop-file-utils dpkg-dev file xvfb xdotool imagemagick \
    x11-utils python3 sway grim xwayland xdg-utils libfile-mimeinfo-perl shared-mime-info

# The library gives the check its folder ($work), a private Xvfb and the window helpers; its
# clean-up at exit stops the game and the display, then calls stop_more.
# shellcheck source=../tools/lib/window.sh
. "$top/tools/lib/window.sh"
# shellcheck source=../tools/lib/wayland.sh
. "$top/tools/lib/wayland.sh"
# shellcheck source=../tools/lib/deb.sh
. "$top/tools/lib/deb.sh"
deb_check_can_install
deb_stop_more() { wayland_stop; }

# ------------------------------------------------------------------ the icons are the tool's
python3 "$top/tools/make_assets.py" "$work/assets" --icons "$work/icons" >/dev/null
check "committed icons match tools/make_assets.py" \
    cmp -s "$work/icons/kelmo-48.png" "$top/packaging/icons/kelmo-48.png"
check "committed 256 px icon matches tools/make_assets.py" \
    cmp -s "$work/icons/kelmo-256.png" "$top/packaging/icons/kelmo-256.png"

# What xdg-mime makes of a file, and which entry opens the replay type, with the
# environment given (XDG_DATA_HOME for one user's install); no desktop is running here, so
# xdg-mime takes its generic way: File::MimeInfo and the entries' mimeinfo.cache.
kelr_type=application/x-kelmo-replay
check_replay_type() {
    local file type
    for file in "$work/x.kelr" "$work/kept-replay"; do
        type=$(env "$@" xdg-mime query filetype "$file" 2>&1)
        check "xdg-mime knows ${file##*/} as $kelr_type (says $type)" test "$type" = "$kelr_type"
    done
    type=$(env "$@" xdg-mime query default "$kelr_type" 2>&1)
    check "xdg-mime opens $kelr_type with kelmo-watch.desktop (says $type)" test "$type" = kelmo-watch.desktop
}
# One file by its name, one by its first bytes only.
cp "$top/tests/replay/clears.kelr" "$work/x.kelr"
cp "$top/tests/replay/clears.kelr" "$work/kept-replay"

# ------------------------------------------------------------------ one user's menus
# As the portable folder does it, from a folder whose path needs quoting in Exec=.
user_data=$work/user-data
desktop_copy="$work/a folder's \"copy\" 100%"
mkdir -p "$desktop_copy/icons"
cp "$top/packaging/desktop-install.sh" "$top/packaging/kelmo.desktop.in" "$top/packaging/kelmo-watch.desktop.in" \
    "$top/packaging/kelmo-mime.xml" "$desktop_copy/"
cp "$top/packaging/icons/kelmo-48.png" "$top/packaging/icons/kelmo-256.png" "$desktop_copy/icons/"
printf '#!/bin/sh\n' >"$desktop_copy/kelmo"
chmod 755 "$desktop_copy/kelmo"
check "desktop-install.sh install puts the entries, the type and the icons below XDG_DATA_HOME" \
    env XDG_DATA_HOME="$user_data" "$desktop_copy/desktop-install.sh" install "$desktop_copy/kelmo"
check "the user's desktop entries are valid (desktop-file-validate)" \
    desktop-file-validate "$user_data/applications/kelmo.desktop" "$user_data/applications/kelmo-watch.desktop"
# ", $, ` and \ escaped inside the quotes, then every backslash doubled; % doubled.
check "the user's entries start the start script, quoted" \
    deb_desktop_entries_watch "$user_data/applications" "\"$work/a folder's \\\\\"copy\\\\\" 100%%/kelmo\""
check_replay_type XDG_DATA_HOME="$user_data" XDG_DATA_DIRS="$work/no-system-data"
check "desktop-install.sh uninstall takes them out again" \
    env XDG_DATA_HOME="$user_data" "$desktop_copy/desktop-install.sh" uninstall
check "nothing of Kelmo's left in the user's menus, types or icons" \
    test -z "$(find "$user_data" -name 'kelmo*' -o -name 'x-kelmo-replay*')"

# The installed game, first under its own X server, from a folder that has no Bitmap/, as
# the installed command a player types; the title is found where the build's kelmo-replay
# says it is.
deb_check_installed() {
    check "the launcher takes the program's options: --help lists --watch and where replays are kept" \
        bash -c '/usr/games/kelmo --help | grep -q -- "--watch last" && /usr/games/kelmo --help | grep -q replays/'
    check "the launcher passes an unknown argument on, and the program refuses it (exit 2)" \
        bash -c '/usr/games/kelmo --fullscreen 2>/dev/null; test $? -eq 2'
    check "kelmo-replay is installed and verifies a replay" \
        /usr/games/kelmo-replay --verify "$top/tests/replay/clears.kelr"

    start_xvfb
    mkdir -m 700 "$work/elsewhere"
    kelmo=/usr/games/kelmo
    layout_command=("$(kelmo_replay_program "$build")")
    start_game "$work/elsewhere"
    find_window "$game_pid"
    check "the game opened a 640 x 480 window" test -n "$window"
    wait_for "the title" title_shown
    cp "$work/window.png" "$build/installed-title.png"
    # The title's yellow in the second title line, and any white where the image load
    # failure lines would be.
    local yellow white status errors
    yellow=$(title_pixels)
    white=$(count_color 0 "$layout_tile_error_line_y" 640 $((5 * layout_text_cell_height)) FFFFFF)
    echo "title line pixels in (255,200,0): $yellow; white pixels where failure lines go: $white"
    check "title screen: yellow text in the second title line" test "$yellow" -ge 40
    check "title screen: no image load failure lines" test "$white" -eq 0

    # A real key press (XTEST) goes to the focused window.
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key Escape
    status=0
    exit_tries=50 wait_exit "$game_pid" || status=$?
    check "Esc ends the game with exit code 0 (got $status)" test "$status" = 0
    for errors in "$work"/game-*.err; do
        [[ -s $errors ]] && { echo "game printed:"; sed 's/^/  /' "$errors"; }
    done
    local kept title
    mapfile -t kept < <(find "$XDG_DATA_HOME/kelmo/replays" -name '*.kelr' 2>/dev/null)
    check "the game was kept as a replay (${#kept[@]} kept)" test ${#kept[@]} -eq 1

    # The launcher takes a replay named relative to where it is started, though the game runs
    # in its data folder.
    if [[ ${#kept[@]} -eq 1 ]]; then
        mkdir -m 700 "$work/watching"
        cp "${kept[0]}" "$work/watching/game.kelr"
        game_args=(--watch game.kelr)
        start_game "$work/watching"
        game_args=()
        find_window "$game_pid"
        title=
        for _ in $(seq 50); do
            title=$(xdotool getwindowname "$window" 2>/dev/null) && [[ $title == "Kelmo - replay"* ]] && break
            sleep 0.1
        done
        check "the installed kelmo --watch plays a replay named relative to the folder it was started in (title: $title)" \
            test "$title" = "Kelmo - replay 1x"
        xdotool key Escape
        status=0
        exit_tries=50 wait_exit "$game_pid" || status=$?
        check "Esc ends the watcher with exit code 0 (got $status)" test "$status" = 0
    fi

    # The desktop's view of the installed package.
    check_replay_type
    # Started as the replay entry starts it, a file it cannot watch: the line goes to a
    # message box too, which Return closes; exit code 2 as from a terminal.
    printf 'KELR but cut short' >"$work/cut-short.kelr"
    local box
    /usr/games/kelmo --from-desktop --watch "$work/cut-short.kelr" 2>"$work/box.err" &
    game_pid=$!
    # SDL names the box in UTF-8 only, which xdotool's search does not read: xwininfo does.
    box=
    for _ in $(seq 100); do
        box=$(xwininfo -root -children | awk '$2 == "\"Kelmo\":" { print $1; exit }')
        [[ -n $box ]] && break
        sleep 0.1
    done
    check "a replay the desktop entry cannot watch is told in a message box" test -n "$box"
    if [[ -n $box ]]; then
        xdotool windowfocus --sync "$box" 2>/dev/null || true
        xdotool key Return
    fi
    status=0
    exit_tries=50 wait_exit "$game_pid" || status=$?
    check "the message box closed, exit code 2 (got $status; stderr: $(head -c 200 "$work/box.err"))" test "$status" = 2

    # Once more as a native Wayland client, under a headless sway of its own (run as nobody
    # when this runs as root: sway refuses root), closed by the compositor.
    wayland_prepare
    start_sway 2
    start_kelmo "$kelmo" SDL_VIDEODRIVER=wayland
    wait_node "the Wayland window" '[ "$shell" = xdg_shell ]'
    check "under sway the installed game is a native Wayland (xdg_shell) client" test "$shell" = xdg_shell
    session -- swaymsg '[app_id="kelmo"] kill' >/dev/null
    status=0
    exit_tries=100 wait_exit "$game_pid" || status=$?
    check "the compositor's close ends it with exit code 0 (got $status)" test "$status" = 0
    wayland_stop
}

package=$("$top/packaging/build-deb.sh" "$build" | tail -n 1)
deb_check_package "$package" "$(dpkg --print-architecture)"
