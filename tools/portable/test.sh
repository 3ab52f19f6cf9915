#!/usr/bin/env bash
# shellcheck disable=SC2119 # window.sh's helpers take optional arguments of their own
# Tests what tools/portable/build.sh and ports.sh made in BUILD_DIR, as a player on another
# system would meet it:
#   - the newest glibc each program and library of each folder needs (objdump -T), printed;
#     above 2.30 fails (the handheld firmwares are on 2.30);
#   - the x86_64 tarball in a minimal Debian 11 and a minimal Debian 13 root that have only
#     the X11 client libraries SDL loads, no SDL: its start script, started from another
#     folder as a normal user, opens the window on a private Xvfb whose socket is shared into
#     the root, shows the title, plays a game with keys, keeps its replay in $XDG_DATA_HOME
#     (which then verifies), and Esc exits 0;
#   - the aarch64 tarball under qemu-aarch64 with the arm64 Debian 11 root (-L; this machine
#     has no binfmt_misc): kelmo-replay verifies the replay fixtures, and the game shows its
#     title and plays on Xvfb (tests/window/smoke_test.sh arm64);
#   - the ports zip: its files, port.json's fields, min_glibc against the real need, the
#     screenshot's size, the start script under bash -n and shellcheck, and the start script
#     run against a stand-in firmware folder (stub helpers), the game showing its title.
#
#   tools/portable/test.sh BUILD_DIR
#
# Screenshots go to BUILD_DIR/test-shots/. Every mount is undone when the script ends.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(realpath -m "${1:?usage: test.sh BUILD_DIR}")

pkg_who="portable test"
# shellcheck source=lib.sh
. "$here/lib.sh"
version=$(kelmo_release_version) || exit 2
for file in "kelmo-$version-linux-x86_64.tar.gz" "kelmo-$version-linux-aarch64.tar.gz" "kelmo-$version-ports.zip"; do
    [[ -f $build/$file ]] || { echo "test: no $build/$file: run build.sh x86_64, build.sh aarch64 and ports.sh first" >&2; exit 2; }
done
pkg_install xvfb xauth xdotool x11-utils imagemagick qemu-user binutils-aarch64-linux-gnu shellcheck unzip python3 file
qemu=$(command -v qemu-aarch64) || pkg_die "qemu-aarch64 is missing after installing qemu-user"

# shellcheck source=../lib/window.sh
. "$repo/tools/lib/window.sh"
stop_more() { portable_unmount_all; }
shots=$build/test-shots
rm -rf "$shots"
mkdir -p "$shots"
export KELMO_WINDOW_SHOTS=$shots
on_fail() { [[ -f $work/window.png ]] && cp "$work/window.png" "$shots/failed-window.png"; }

passed=0
pass() {
    log "ok: $*"
    passed=$((passed + 1))
}
started=$SECONDS

# Folders unpacked from the artifacts themselves, not from the build's staging folders.
chmod 755 "$work"
for arch in x86_64 aarch64; do
    mkdir -p "$work/$arch"
    tar -xzf "$build/kelmo-$version-linux-$arch.tar.gz" -C "$work/$arch" || fail "cannot unpack the $arch tarball"
done
mkdir -p "$work/ports"
unzip -q "$build/kelmo-$version-ports.zip" -d "$work/ports" || fail "cannot unpack the ports zip"
x86=$work/x86_64/kelmo-$version-linux-x86_64
arm=$work/aarch64/kelmo-$version-linux-aarch64
game_folder=$x86
layout_command=("$x86/kelmo-replay")

# ------------------------------------------------------------------ glibc and libraries
# glibc_check FOLDER OBJDUMP: prints each file's newest GLIBC_ and fails above 2.30, or when
# a file needs a library that is neither bundled nor glibc's (libstdc++ and libgcc are linked
# in; the system's Mesa drivers break on a libstdc++ of ours).
glibc_check() {
    local folder=$1 objdump=$2 file need worst=0 foreign
    while read -r file; do
        foreign=$(portable_foreign_needs "$objdump" "$file")
        [[ -z $foreign ]] || fail "${file#"$work"/} needs $foreign, neither bundled nor glibc's"
        need=$(portable_glibc_need "$objdump" "$file")
        [[ -n $need ]] || fail "no glibc versions read from $file"
        echo "  GLIBC_$need  ${file#"$work"/}"
        if [[ $(printf '%s\n2.30\n' "$need" | sort -V | tail -n 1) != 2.30 ]]; then
            worst=1
        fi
    done < <(portable_programs "$folder")
    [[ $worst == 0 ]] || fail "a file of $folder needs a glibc newer than 2.30"
}
echo "== The newest glibc each program and library needs"
glibc_check "$x86" objdump
glibc_check "$arm" aarch64-linux-gnu-objdump
glibc_check "$work/ports/kelmo" aarch64-linux-gnu-objdump
for folder in "$x86" "$arm"; do
    for lib in "${portable_bundled[@]}"; do
        [[ -f $folder/lib/$lib ]] || fail "$folder/lib lacks $lib"
    done
    extra=$(find "$folder/lib" -type f -printf '%f\n' | grep -vxF -f <(printf '%s\n' "${portable_bundled[@]}") || true)
    [[ -z $extra ]] || fail "$folder/lib holds more than the bundled list: $extra"
done
pass "every file needs glibc 2.30 or older and no library but glibc's and the bundled ones; lib/ holds exactly ${portable_bundled[*]}"

# ------------------------------------------------------------------ Debian 11 and 13
start_xvfb
layout_read

# The game as a normal user inside ROOT, started from another folder than its own, with
# only the variables a desktop session gives. SDL's sound goes nowhere, as in every window
# test. exec all the way down: the window carries the pid started here.
chroot_root=
start_game() {
    # shellcheck disable=SC2016 # $0 of the inner shell
    /usr/sbin/chroot --userspec=65534:65534 "$chroot_root" /usr/bin/env -i \
        PATH=/usr/bin:/bin HOME=/run/kelmo-test/home DISPLAY="$DISPLAY" \
        XDG_DATA_HOME=/run/kelmo-test/data XDG_CONFIG_HOME=/run/kelmo-test/config \
        XDG_RUNTIME_DIR=/run/kelmo-test/runtime SDL_AUDIODRIVER=dummy \
        /bin/sh -c 'cd /run/kelmo-test && exec "$0" "$@"' "/opt/kelmo/kelmo-$version-linux-x86_64/kelmo" "${game_args[@]}" \
        </dev/null >/dev/null 2>"$work/game-${#game_pids[@]}.err" &
    game_pid=$!
    game_pids+=("$game_pid")
}

# play_in SUITE: the x86_64 folder in the test root of that Debian release.
play_in() {
    local suite=$1 root run
    portable_root "test-$suite" "$build"
    chroot_root=$root
    [[ -z $(find "$root/usr/lib" -name 'libSDL2*' -print -quit) ]] || fail "the $suite root has an SDL library"
    run=$work/run-$suite
    mkdir -p "$run/home" "$run/runtime"
    chown -R 65534:65534 "$run"
    chmod 700 "$run/runtime"
    portable_bind "$work/x86_64" "$root/opt/kelmo" ro
    portable_bind "$run" "$root/run/kelmo-test"
    portable_bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    portable_proc "$root"

    start_at_title
    keep_shot "title-$suite"
    hold z 0.2
    wait_for "the game screen in the $suite root" frame_corner_shown
    local end=$((SECONDS + 4))
    while [ "$SECONDS" -lt "$end" ]; do
        hold Left 0.3
        xdotool key --delay 0 x
        hold Down 0.4
        hold Right 0.4
    done
    keep_shot "game-$suite"
    hold Escape 0.2
    expect_exit "$game_pid" 0
    local replay errors
    errors=$(cat "$work/game-$((${#game_pids[@]} - 1)).err")
    replay=$(find "$run/data/kelmo/replays" -maxdepth 1 -name '*.kelr' 2>/dev/null | head -n 1)
    [[ -n $replay ]] || fail "no replay in \$XDG_DATA_HOME/kelmo/replays after the game in the $suite root"
    "$x86/kelmo-replay" --verify "$replay" >"$work/verify.out" 2>&1 ||
        fail "the replay kept in the $suite root does not verify: $(cat "$work/verify.out")"
    pass "Debian $suite root, no SDL: the start script shows the title, a game plays, its replay is kept and verifies, Esc exits 0${errors:+ (stderr: $errors)}"

    # The replay named by a path relative to the folder the script starts in, which is not
    # the game's: the start script makes it absolute before it changes folder.
    game_args=(--watch "data/kelmo/replays/${replay##*/}")
    start_game
    find_window "$game_pid"
    xdotool key --delay 0 End
    window_named "^Kelmo - replay 1x - ended: frames, score and hash match the file$"
    hold Escape 0.2
    expect_exit "$game_pid" 0
    game_args=()
    portable_unmount_all
    pass "Debian $suite root: the start script plays the replay back from a relative path, to the end, matching its file"
}

# window_named PATTERN: the game window's title matches the (grep) pattern within about 10 s.
window_named() {
    local i
    for i in $(seq 100); do
        xdotool getwindowname "$window" 2>/dev/null | grep -q -- "$1" && return 0
        sleep 0.1
    done
    fail "the window's title is '$(xdotool getwindowname "$window" 2>/dev/null)', not '$1'"
}
play_in bullseye
play_in trixie

# ------------------------------------------------------------------ arm64 under qemu
portable_root arm64 "$build"
arm64_root=$root
# qemu's -L for every arm64 program below, the smoke test's too.
export QEMU_LD_PREFIX=$arm64_root
verified=0
for fixture in "$repo"/tests/replay/*.kelr; do
    "$qemu" "$arm/kelmo-replay" --verify "$fixture" >"$work/verify.out" 2>&1 ||
        fail "the aarch64 kelmo-replay does not verify $(basename "$fixture"): $(cat "$work/verify.out")"
    verified=$((verified + 1))
done
[[ $verified -gt 0 ]] || fail "no replay fixtures in tests/replay"
pass "the aarch64 kelmo-replay verifies the $verified replay fixtures under qemu"

echo "== The aarch64 game under qemu with the arm64 Debian 11 root"
"$repo/tests/window/smoke_test.sh" arm64 "$arm/kelmo.bin" "$arm" "$arm/kelmo-replay" "$shots/aarch64" ||
    fail "the aarch64 smoke test failed"
pass "the aarch64 game shows its title and plays under qemu"

# ------------------------------------------------------------------ the ports zip
port=$work/ports
for item in Kelmo.sh kelmo/port.json kelmo/gameinfo.xml kelmo/screenshot.png kelmo/README.md kelmo/kelmo.bin \
    kelmo/kelmo-replay kelmo/Bitmap/FieldFrame.png kelmo/fonts kelmo/licenses/Kelmo.txt kelmo/licenses/SDL2.txt; do
    [[ -e $port/$item ]] || fail "the ports zip lacks $item"
done
top=$(find "$port" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' ')
[[ $top == "Kelmo.sh kelmo " ]] || fail "the ports zip's top holds $top, not Kelmo.sh and kelmo/"
[[ -x $port/Kelmo.sh && -x $port/kelmo/kelmo.bin ]] || fail "the ports zip's start script or program is not executable"
mapfile -t programs < <(portable_programs "$port/kelmo")
need=$(portable_glibc_need aarch64-linux-gnu-objdump "${programs[@]}")
python3 - "$port" "$need" <<'PY' || fail "port.json or gameinfo.xml is wrong"
import json, os, re, struct, sys
import xml.etree.ElementTree as ET
port, need = sys.argv[1:3]
info = json.load(open(os.path.join(port, "kelmo", "port.json")))
problems = []
def want(ok, what):
    if not ok:
        problems.append(what)
want(info.get("version") == 4, "version is not 4")
want(info.get("name") == "kelmo.zip", "name is not kelmo.zip")
want(sorted(info.get("items", [])) == ["Kelmo.sh", "kelmo"], "items are not the script and the folder")
attr = info.get("attr", {})
for key in ("title", "desc", "inst", "porter", "genres"):
    want(attr.get(key), f"attr.{key} is empty")
want(set(attr.get("genres", [])) <= {"action", "adventure", "arcade", "casino/card", "fps", "platformer",
     "puzzle", "racing", "rhythm", "rpg", "simulation", "sports", "strategy", "visual novel", "other"},
     "a genre is not one of the collection's")
want(attr.get("arch") == ["aarch64"], "arch is not aarch64")
want(attr.get("rtr") is True, "not ready to run")
want(attr.get("runtime") == [], "a runtime is named")
want(attr.get("min_glibc") == need, f"min_glibc is {attr.get('min_glibc')!r}, the programs need {need}")
png = open(os.path.join(port, "kelmo", "screenshot.png"), "rb").read(24)
want(png[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", png[16:24]) == (640, 480), "screenshot.png is not a 640 x 480 PNG")
games = ET.parse(os.path.join(port, "kelmo", "gameinfo.xml")).getroot().findall("game")
want(len(games) == 1, "gameinfo.xml does not hold one game")
if games:
    want(games[0].findtext("path") == "./Kelmo.sh", "gameinfo.xml's path is not ./Kelmo.sh")
    want(games[0].findtext("name") == "Kelmo", "gameinfo.xml's name is not Kelmo")
    image = games[0].findtext("image") or ""
    want(os.path.isfile(os.path.join(port, image)), f"gameinfo.xml's image {image!r} is not in the zip")
want(re.fullmatch(r"[a-z0-9][a-z0-9._]*", "kelmo") is not None, "the folder's name breaks the collection's rule")
for p in problems:
    print("port.json/gameinfo.xml: " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
bash -n "$port/Kelmo.sh" || fail "Kelmo.sh does not parse"
shellcheck "$port/Kelmo.sh" || fail "shellcheck finds fault with Kelmo.sh"
pass "the ports zip: its files, port.json (min_glibc $need, the real need), gameinfo.xml, a 640 x 480 screenshot, Kelmo.sh under bash -n and shellcheck"

# A stand-in firmware: the control helper where the start script looks for it, stub
# helpers that write down how they were called, and the ports folder at $directory/ports.
# This machine cannot start an arm64 program by name, so the stub's helper file also gives
# bash a function named ./kelmo.bin that runs it under qemu (the start script calls it so).
firmware=$work/firmware
mkdir -p "$firmware/share/PortMaster" "$firmware/roms"
cp -a "$port" "$firmware/roms/ports"
calls=$work/firmware-calls
cat >"$firmware/share/PortMaster/control.txt" <<EOF
directory="${firmware#/}/roms"
CFW_NAME=StandIn
DEVICE_ARCH=aarch64
ESUDO=
GPTOKEYB="$firmware/share/PortMaster/gptokeyb"
get_controls() { sdl_controllerconfig="03000000000000000000000000000000,Stand-in pad,a:b0,b:b1,platform:Linux,"; echo get_controls >>$calls; }
pm_platform_helper() { echo "pm_platform_helper \$*" >>$calls; }
pm_finish() { echo pm_finish >>$calls; }
./kelmo.bin() { "$qemu" ./kelmo.bin "\$@"; }
EOF
printf '#!/bin/sh\necho "gptokeyb $*" >>%s\n' "$calls" >"$firmware/share/PortMaster/gptokeyb"
chmod 755 "$firmware/share/PortMaster/gptokeyb"
start_game() {
    (cd / && exec env XDG_DATA_HOME="$firmware/share" HOME="$firmware/home" SDL_RENDER_DRIVER=software \
        bash "$firmware/roms/ports/Kelmo.sh") </dev/null >/dev/null 2>"$work/game-${#game_pids[@]}.err" &
    game_pid=$!
    game_pids+=("$game_pid")
}
window_tries=300
wait_tries=150
exit_tries=300
# The window is the game's (qemu's process), a child of the script: found by its name.
window_search=(--onlyvisible --name '^Kelmo')
find_window_by_name() {
    local i
    for i in $(seq "$window_tries"); do
        window=$(xdotool search --onlyvisible --name '^Kelmo' 2>/dev/null | head -n 1) && [[ -n $window ]] && break
        kill -0 "$game_pid" 2>/dev/null || fail "the ports start script ended before a window showed; its log.txt: $(cat "$firmware/roms/ports/kelmo/log.txt" 2>&1)"
        sleep 0.1
    done
    [[ -n $window ]] || fail "no window from the ports start script"
}
start_game
find_window_by_name
wait_for "the title from the ports start script" title_shown
keep_shot ports-title
game_pid_in_port=$(xdotool getwindowpid "$window")
tr '\0' '\n' <"/proc/$game_pid_in_port/environ" >"$work/port-environ" || fail "cannot read the game's environment"
hold Escape 0.2
expect_exit "$game_pid" 0
gamedir=$firmware/roms/ports/kelmo
grep -qx "XDG_DATA_HOME=$gamedir/conf/data" "$work/port-environ" || fail "the game's XDG_DATA_HOME is not in its folder"
grep -qx "XDG_CONFIG_HOME=$gamedir/conf/config" "$work/port-environ" || fail "the game's XDG_CONFIG_HOME is not in its folder"
grep -qx "XDG_CACHE_HOME=$gamedir/conf/cache" "$work/port-environ" || fail "the game's XDG_CACHE_HOME is not in its folder"
grep -q '^SDL_GAMECONTROLLERCONFIG=03000000000000000000000000000000,Stand-in pad,' "$work/port-environ" ||
    fail "the game did not get the firmware's pad mapping"
[[ -d $gamedir/conf/data/kelmo/replays ]] || fail "no replay folder inside the game's folder"
# The exit-hotkey helper runs beside the game, so it may write down its call at any point
# after get_controls; the game's end comes last.
{ [[ $(head -n 1 "$calls") == get_controls && $(tail -n 1 "$calls") == pm_finish ]] &&
    grep -qx 'gptokeyb kelmo.bin' "$calls" && grep -qx "pm_platform_helper $gamedir/kelmo.bin" "$calls"; } ||
    fail "the firmware's helpers were not called as a port calls them: $(tr '\n' ';' <"$calls")"
[[ -f $gamedir/log.txt ]] || fail "no log.txt in the game's folder"
pass "the ports start script on a stand-in firmware: the helpers in order, the pad mapping, the files in the game's folder, the title, Esc exits 0"

log "portable: $passed passed, 0 failed in $((SECONDS - started)) s (screenshots in $shots)"
