#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it on this machine, starts the
# installed game from an unrelated folder under its own Xvfb, checks the title screen and that
# Esc ends it with exit code 0 and keeps its replay, watches that replay named by a path
# relative to where the command starts, checks the installed kelmo-replay, starts the game
# once as a native Wayland client under a headless sway (closed by the compositor: exit code
# 0), then purges the package and checks that none of its files is left.
#   packaging/check-package.sh [BUILD_DIR]     (default: build-deb/ in the repository)
# Run it as root on a Debian machine where the package is not installed (CI does).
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
# shellcheck source=SCRIPTDIR/../tools/lib/deb.sh
. "$top/tools/lib/deb.sh"
deb_check_can_install
installed=
# A failed check leaves nothing installed behind it.
stop_more() {
    wayland_stop
    if [[ -n $installed ]]; then apt-get -o DPkg::Lock::Timeout=900 purge -y -qq kelmo >/dev/null 2>&1 || true; fi
}

# ------------------------------------------------------------------ the icons are the tool's
python3 "$top/tools/make_assets.py" "$work/assets" --icons "$work/icons" >/dev/null
check "committed icons match tools/make_assets.py" \
    cmp -s "$work/icons/kelmo-48.png" "$top/packaging/icons/kelmo-48.png"
check "committed 256 px icon matches tools/make_assets.py" \
    cmp -s "$work/icons/kelmo-256.png" "$top/packaging/icons/kelmo-256.png"

# ------------------------------------------------------------------ the package
package=$("$top/packaging/build-deb.sh" "$build" | tail -n 1)
version=$(sed -n 's/^project(kelmo VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
arch=$(dpkg --print-architecture)
echo "package: $package"
check "package named kelmo_${version}_${arch}.deb" \
    test "$(basename "$package")" = "kelmo_${version}_${arch}.deb"
check "package version is the project's" test "$(dpkg-deb -f "$package" Version)" = "$version"
check "dependencies computed (SDL2 libraries among them)" \
    grep -q 'libsdl2-2.0-0.*libsdl2-image.*libsdl2-ttf' <<<"$(dpkg-deb -f "$package" Depends)"
check "libdecor's plugin recommended (title bars on GNOME's Wayland)" \
    grep -q 'libdecor-0-plugin-1-cairo' <<<"$(dpkg-deb -f "$package" Recommends)"

dpkg-deb -c "$package" >"$work/contents"
dpkg-deb -x "$package" "$work/root"
mapfile -t missing < <(deb_missing "$work/root")
check "package holds every file (missing: ${missing[*]:-none})" test ${#missing[@]} -eq 0
check "everything owned by root:root" \
    test -z "$(awk '$2 != "root/root"' "$work/contents")"
check "programs 0755, every other file 0644, folders 0755" \
    test -z "$(awk '
        $1 ~ /^d/ { if ($1 != "drwxr-xr-x") print; next }
        $6 == "./usr/games/kelmo" || $6 == "./usr/games/kelmo-replay" || $6 == "./usr/lib/games/kelmo/kelmo" {
            if ($1 != "-rwxr-xr-x") print; next }
        { if ($1 != "-rw-r--r--") print }' "$work/contents")"
check "program stripped" \
    grep -q ', stripped' <<<"$(file -b "$work/root/usr/lib/games/kelmo/kelmo")"
check "kelmo-replay stripped" \
    grep -q ', stripped' <<<"$(file -b "$work/root/usr/games/kelmo-replay")"
check "desktop entry starts the installed command in the game's menus" \
    grep -qx 'Exec=/usr/games/kelmo' "$work/root/usr/share/applications/kelmo.desktop"
check "desktop entry valid (desktop-file-validate)" \
    desktop-file-validate "$work/root/usr/share/applications/kelmo.desktop"
check "icons are 48 and 256 pixels square" test \
    "$(file -b "$work/root/usr/share/icons/hicolor/48x48/apps/kelmo.png" | cut -d, -f2)$(
       file -b "$work/root/usr/share/icons/hicolor/256x256/apps/kelmo.png" | cut -d, -f2)" \
    = " 48 x 48 256 x 256"
# gzip -9n: no file name, no time stamp (header bytes 3 to 7 zero), best compression (byte 8 = 2).
gzip_9n() { test "$(od -An -tx1 -N9 "$1" | tr -d ' \n')" = "1f8b08000000000002"; }
check "man page compressed by gzip -9n" gzip_9n "$work/root/usr/share/man/man6/kelmo.6.gz"
check "changelog compressed by gzip -9n" gzip_9n "$work/root/usr/share/doc/kelmo/changelog.gz"
check "changelog's latest entry is this version" \
    test "$(zcat "$work/root/usr/share/doc/kelmo/changelog.gz" | sed -n '1s/^kelmo (\([^)]*\)).*/\1/p')" \
    = "$version"

# lintian: errors fail the check; warnings and notes are printed for the record.
deb_lintian "$package"

# ------------------------------------------------------------------ installed
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "$package" >/dev/null
installed=yes
dpkg -L kelmo >"$work/installed-files"
check "package installed" grep -q 'install ok installed' <<<"$(dpkg-query -W -f='${Status}' kelmo)"
check "kelmo --help lists --watch and where replays are kept" \
    bash -c '/usr/games/kelmo --help | grep -q -- "--watch last" && /usr/games/kelmo --help | grep -q replays/'
check "kelmo refuses an unknown argument (exit 2)" \
    bash -c '/usr/games/kelmo --fullscreen 2>/dev/null; test $? -eq 2'
check "kelmo-replay is installed and verifies a replay" \
    /usr/games/kelmo-replay --verify "$top/tests/replay/clears.kelr"

# The game under its own X server, from a folder that has no Bitmap/, as the installed
# command a player types.
start_xvfb
mkdir -m 700 "$work/elsewhere"
kelmo=/usr/games/kelmo
start_game "$work/elsewhere"
find_window "$game_pid"
check "the game opened a 640 x 480 window" test -n "$window"
wait_for "the title" title_shown
cp "$work/window.png" "$build/installed-title.png"
# The title's yellow in the second title line, and any white where the image load failure
# lines would be (y = 32 to 111).
yellow=$(title_pixels)
white=$(count_color 0 32 640 80 FFFFFF)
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

# ------------------------------------------------------------------ under Wayland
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

# ------------------------------------------------------------------ removed
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -qq kelmo >/dev/null
installed=
check "package purged" bash -c '! dpkg-query -W kelmo >/dev/null 2>&1'
mapfile -t left < <(deb_left "$work/installed-files")
check "nothing of the package is left (left: ${left[*]:-none})" test ${#left[@]} -eq 0

echo "packaging: $passes passed, $failures failed"
[[ $failures -eq 0 ]]
