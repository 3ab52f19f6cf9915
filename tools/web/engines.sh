# What the page's tests need for the browser engines besides Chromium (tools/web/test.sh).
# Source it from bash after tools/lib/packages.sh. (Not in env.sh: that file keys the cached
# web libraries, which a change there would build again.)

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

# web_xvfb LOG: starts a private Xvfb on a free display, for the engines that need an X
# display (WebKitGTK's MiniBrowser). Sets $web_display and $web_xvfb (its process, which the
# caller ends).
web_xvfb() {
    local log=$1 n
    for n in $(seq 90 140); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 2560x1600x24 -nolisten tcp >"$log" 2>&1 &
        web_xvfb=$!
        for _ in $(seq 1 50); do
            if [[ -e /tmp/.X11-unix/X$n ]]; then
                web_display=:$n
                return 0
            fi
            kill -0 "$web_xvfb" 2>/dev/null || break
            sleep 0.1
        done
        kill "$web_xvfb" 2>/dev/null || true
        wait "$web_xvfb" 2>/dev/null || true
    done
    echo "web: no Xvfb display could start (log: $log)" >&2
    return 1
}
