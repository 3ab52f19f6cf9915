#!/usr/bin/env bash
# Builds the Debian package for this machine and checks it (tools/lib/deb.sh: its files,
# lintian, installed, purged, nothing left). Installed: the launcher passes the program's
# options on, kelmo-replay verifies a replay; the game is started from an unrelated folder
# under its own Xvfb: the title screen shows, Esc ends it with exit code 0 and keeps its
# replay, which the launcher then watches named by a path relative to where it starts; then
# once as a native Wayland client under a headless sway, closed by the compositor: exit code 0.
# The committed icons are checked against tools/make_assets.py first.
#   packaging/check-package.sh [BUILD_DIR]     (default: build-deb/ in the repository)
# Run it as root on a Debian machine where the package is not installed (CI does).
# tools/arm64/check-package.sh checks the arm64 package the same way.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build-deb}")


"$top/tools/install-deps.sh" only lintian desktop-file-utils dpkg-dev file xvfb xdotool imagemagick \
    x11-utils python3 sway grim xwayland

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
