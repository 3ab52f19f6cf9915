# Shared by the Wayland window tests and the Wayland CPU benchmark: a headless sway that the
# script starts itself, with XWayland on so that DISPLAY is set as in a real session. sway
# refuses to run as root, so when the script runs as root (CI) sway, the game and every
# client run as nobody through setpriv, in a runtime folder of their own. Source it from
# bash after tools/lib/window.sh (for $work, log, fail and the game's pid list).

# wayland_prepare [KELMO [KEYS]]: the session's user and runtime folder, and a folder $game
# that user can enter, holding a copy of the game's folder (and of the key injector, as
# $work/wayland_keys) when KELMO is named; an installed game needs no copy.
as_user=()
sway_pid=
wayland_prepare() {
    local tool
    for tool in sway swaymsg grim Xwayland setpriv python3 convert compare; do
        command -v "$tool" >/dev/null || fail "$tool is missing (packages sway, grim, xwayland, util-linux, imagemagick)"
    done
    runtime=$work/runtime-wayland
    mkdir -p -m 700 "$runtime"
    chmod 711 "$work"
    if [ "$(id -u)" = 0 ]; then
        as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
        chown nobody "$runtime"
    fi
    game=$work/game
    mkdir -p "$game"
    if [ -n "${1:-}" ]; then
        cp -r "$1" "$(dirname "$1")/Bitmap" "$(dirname "$1")/fonts" "$game/" || fail "could not copy the game"
    fi
    if [ -n "${2:-}" ]; then
        cp "$2" "$work/wayland_keys"
        chmod a+rx "$work/wayland_keys"
    fi
    chmod -R a+rX "$game"
}

# wayland_stop: ends the compositor; for the script's stop_more, once the games are stopped.
wayland_stop() {
    if [ -n "$sway_pid" ]; then
        kill -TERM "$sway_pid" 2>/dev/null || true
        wait "$sway_pid" 2>/dev/null || true
    fi
    sway_pid=
}

# session VAR=VALUE... -- COMMAND...: runs a command as the session's user, in its session
# (with no bus to reach, as start_xvfb's games).
session() {
    local vars=()
    while [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    shift
    env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$wayland_display" \
        DISPLAY="$x_display" SWAYSOCK="$swaysock" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus" \
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus" "${vars[@]}" "${as_user[@]}" "$@"
}

# start_sway SCALE [WxH]: a headless sway with one output of that many real pixels (default
# 2560 x 1440) at that scale, and XWayland.
start_sway() {
    local scale=$1 mode=${2:-2560x1440}
    cat >"$work/sway.conf" <<CONF
output HEADLESS-1 mode $mode scale $scale
xwayland enable
for_window [app_id="kelmo"] floating enable
for_window [class="kelmo"] floating enable
for_window [title="Kelmo bare loop"] floating enable
exec sh -c 'echo "\$WAYLAND_DISPLAY \$DISPLAY" > $runtime/session'
CONF
    chmod a+r "$work/sway.conf"
    env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 "${as_user[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    local i
    for i in $(seq 100); do
        [ -s "$runtime/session" ] && break
        kill -0 "$sway_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$runtime/session" ] || { cat "$work/sway.log" >&2; fail "sway did not start"; }
    read -r wayland_display x_display <"$runtime/session"
    swaysock=$(ls "$runtime"/sway-ipc.*.sock)
    log "sway: WAYLAND_DISPLAY=$wayland_display DISPLAY=$x_display $mode at scale $scale"
}

# start_kelmo [PROGRAM] VAR=VALUE...: the game (or PROGRAM, from the game's folder) in the
# session; its pid to $game_pid.
start_kelmo() {
    local program=./kelmo
    case "${1:-}" in *=*|"") ;; *) program=$1; shift ;; esac
    (cd "$game" && session ASAN_OPTIONS="detect_leaks=0" "$@" -- "$program" 2>"$work/game-${#game_pids[@]}.err") &
    game_pid=$!
    game_pids+=("$game_pid")
}

# node: the game's window in sway's tree, as "SHELL X Y W H FULLSCREEN" in logical units
# (the content, without the title bar); empty while there is none.
node() {
    session -- swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(n):
    if n.get("pid") and (n.get("app_id") == "kelmo" or (n.get("window_properties") or {}).get("class") == "kelmo"):
        r, w = n["rect"], n["window_rect"]
        print(n.get("shell"), r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"], n.get("fullscreen_mode", 0))
        return True
    return any(walk(c) for c in n.get("nodes", []) + n.get("floating_nodes", []))
walk(json.load(sys.stdin))'
}

# wait_node WHAT CONDITION: waits (about 15 s) until the window's node makes the shell
# condition true; the node's fields are $shell $nx $ny $nw $nh $fullscreen.
wait_node() {
    local what=$1 i
    for i in $(seq 75); do
        read -r shell nx ny nw nh fullscreen < <(node) || true
        if [ -n "${shell:-}" ] && eval "$2"; then
            return 0
        fi
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for $what"
        sleep 0.2
    done
    fail "timed out waiting for $what (window: ${shell:-none} ${nx:-} ${ny:-} ${nw:-}x${nh:-} fullscreen ${fullscreen:-})"
}

