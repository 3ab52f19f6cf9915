# Environment for Debian's emscripten, for every web script. Source it from bash.
#
# The Node.js on these machines may not be Debian's: emscripten's JS optimizer then finds
# Debian's acorn only through NODE_PATH. Emscripten's own Python must be the system one.
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
export EMSDK_PYTHON=/usr/bin/python3
# Debian's library cache is frozen: -sUSE_SDL=2 and friends cannot be used (they would
# download); the libraries come from tools/web/build-deps.sh instead.

# The emscripten version, as "3.1.6".
web_emscripten_version() {
    emcc --version 2>/dev/null | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p'
}

# web_background PID: a process of ours that the script ends when it ends.
web_background_pids=()
web_background() {
    web_background_pids+=("$1")
    trap 'web_stop_background' EXIT
}
web_stop_background() {
    local pid
    for pid in "${web_background_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}

# web_serve FOLDER LOG PAGE: serves FOLDER on a free port of 127.0.0.1 with Python's
# http.server (the server's output to LOG) until the script ends, and waits until PAGE (a
# path under the folder) answers. Sets $port. Uses $py, the system's Python.
web_serve() {
    local folder=$1 log=$2 page=$3
    port=$("$py" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "$py" -m http.server --bind 127.0.0.1 --directory "$folder" "$port" >"$log" 2>&1 &
    web_background $!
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
    replay=$build/kelmo/tools/replay/kelmo-replay.js
    [[ -f $replay ]] || { echo "web: no $replay: build the web build with tools/web/build.sh" >&2; return 1; }
    # Emulator's first word: the traces pass only that on (emscripten adds an option that
    # newer node refuses).
    node=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=\([^;]*\).*/\1/p' "$build/kelmo/CMakeCache.txt" 2>/dev/null)
    "${node:-node}" "$replay" --layout >"$out" ||
        { echo "web: $replay --layout failed" >&2; return 1; }
}

# web_puppeteer REPO: installs the puppeteer-core that tests/web/firefox/package-lock.json
# pins, from the npm registry (npm ci, no install scripts: it downloads no browser), into
# ~/.cache/kelmo/npm-<hash of package.json and package-lock.json>/, once for every script
# and worktree; sets $web_puppeteer to its node_modules. The Firefox tests drive Debian's
# firefox-esr with it (tests/web/firefox/bridge.js).
web_puppeteer() {
    local dir=$1/tests/web/firefox hash cache
    hash=$(cat "$dir/package.json" "$dir/package-lock.json" | sha256sum | cut -c1-16)
    cache=${HOME:?HOME is not set}/.cache/kelmo/npm-$hash
    web_puppeteer=$cache/node_modules
    [[ -f $cache/.installed ]] && return 0
    command -v npm >/dev/null || pkg_install npm
    mkdir -p "${cache%/*}"
    (
        exec {lock}>>"$cache.lock"
        flock "$lock"
        [[ -f $cache/.installed ]] && exit 0
        rm -rf "$cache" "$cache.new"
        mkdir -p "$cache.new"
        cp "$dir/package.json" "$dir/package-lock.json" "$cache.new/"
        (cd "$cache.new" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) >&2 ||
            { echo "web: npm ci of $dir/package-lock.json failed" >&2; exit 1; }
        touch "$cache.new/.installed"
        mv "$cache.new" "$cache"
    )
}

# web_xvfb LOG: starts a private Xvfb on a free display until the script ends, for the
# engines that need an X display (WebKitGTK's MiniBrowser). Sets $web_display.
web_xvfb() {
    local log=$1 n
    for n in $(seq 90 140); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 2560x1600x24 -nolisten tcp >"$log" 2>&1 &
        web_xvfb_pid=$!
        web_background "$web_xvfb_pid"
        for _ in $(seq 1 50); do
            if [[ -e /tmp/.X11-unix/X$n ]]; then
                web_display=:$n
                return 0
            fi
            kill -0 "$web_xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
    done
    echo "web: no Xvfb display could start (log: $log)" >&2
    return 1
}
