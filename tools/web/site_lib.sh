# What the page's tests and benchmarks share: the site served on a free port, the screen's
# layout read from the build. Source it from bash after env.sh. (Not in env.sh: that file
# keys the cached web libraries, which a change there would build again.)

# shellcheck source=../lib/build_facts.sh
. "$(dirname "${BASH_SOURCE[0]}")/../lib/build_facts.sh"

# web_serve FOLDER LOG PAGE: serves FOLDER on a free port of 127.0.0.1 with Python's
# http.server (the server's output to LOG) until the script ends, and waits until PAGE (a
# path under the folder) answers. Sets $port. Uses $py, the system's Python.
web_serve() {
    local folder=$1 log=$2 page=$3
    port=$("$py" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "$py" -m http.server --bind 127.0.0.1 --directory "$folder" "$port" >"$log" 2>&1 &
    web_server=$!
    trap 'kill "$web_server" 2>/dev/null || true; wait "$web_server" 2>/dev/null || true' EXIT
    for _ in $(seq 1 100); do
        "$py" -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/$page')" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "web: the server on 127.0.0.1:$port did not answer (log: $log)" >&2
    return 1
}

# web_layout BUILD_DIR FILE: writes the screen's layout line (kelmo-replay --layout) of the
# web build in BUILD_DIR to FILE, running its kelmo-replay.js with the node the build runs its
# traces with. The page's tests and benchmarks find the well through it.
web_layout() {
    local build=$1 out=$2 node replay
    replay=$(kelmo_replay_program "$build/kelmo").js
    [[ -f $replay ]] || { echo "web: no $replay: build the web build with tools/web/build.sh" >&2; return 1; }
    # Emulator's first word: the traces pass only that on (emscripten adds an option that
    # newer node refuses).
    node=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=\([^;]*\).*/\1/p' "$build/kelmo/CMakeCache.txt" 2>/dev/null)
    "${node:-node}" "$replay" --layout >"$out" ||
        { echo "web: $replay --layout failed" >&2; return 1; }
}
