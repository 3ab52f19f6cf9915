#!/usr/bin/env bash
# Tests the web build in headless Chromium, as a player would, then in Firefox ESR and
# WebKitGTK as well.
#
#   tools/web/test.sh [BUILD_DIR]        (default: build-web; build it with tools/web/build.sh)
#   KELMO_WEB_ENGINES="chromium firefox webkit"   the engines tests/web/fill_test.py runs in
#
# First the golden traces: the web build of kelmo-replay runs them under node (ctest in
# BUILD_DIR/kelmo) and must give the same bytes. Then it installs what is missing (Chromium,
# ChromeDriver, Selenium, Pillow), serves BUILD_DIR/site on 127.0.0.1 with
# python3 -m http.server beside two test pages (one leaves Bitmap/FieldFrame.png out of the
# preloaded files, one has a made-up standard gamepad), and runs tests/web/web_test.py:
# title, sharp 2x picture, Z starts, moves and turns, a game to game over and its result,
# the missing image's failure line, the gamepad, focus, fullscreen keys, Esc, the renderer
# the page chooses without a GPU, short windows. It prints the game frames a second and the
# time from page load to the title. tests/web/load_test.py then visits the page cold through
# a server that shapes the link: each file fetched once, the bytes within the goals, no
# layout shift. Then tests/web/touch_test.py
# plays the page on an emulated landscape and portrait phone with fingers only: the layouts,
# the touch controls, the service worker offline and across a new build, installability,
# a cross-origin frame. tests/web/sound_test.py checks the page's sound: the audio context
# suspended until the first key or touch, a cue starting an AudioBufferSourceNode in the
# frame that asked and no ScriptProcessorNode, the page's orders the same as the desktop's
# director gives (kelmo-sounds --decide, built with the system's compiler), the Sound button
# and M muting it, the choice kept across a reload. Then tests/web/replay_test.py, the page's replays: a game kept in
# IndexedDB, listed, watched frame for frame with the watcher's keys, downloaded (and
# verified by the web build's kelmo-replay.js under node), shared through the clipboard,
# deleted; the desktop game's replay (tests/replay/desktop-game.kelr) from its #r= link to
# its matched end; a table of bad links; files dropped and picked; a closed page's game;
# IndexedDB refused; the list and the watcher's touch controls in the layouts. Each checks
# that the browser reported nothing against the page's Content-Security-Policy. Then
# tests/web/fill_test.py, in each engine a player uses (Chromium,
# Debian's firefox-esr through WebDriver BiDi with puppeteer-core from the npm registry,
# cached in ~/.cache/kelmo/npm-*, and WebKitGTK's MiniBrowser through WebKitWebDriver under a
# private Xvfb), all on the one build: the picture filling its room, crisp, at desktop
# viewports; a game by keys to its result; the touch layout and the phone's view of the play
# area, with touches the page's script makes (only Chromium emulates touch); the desktop
# game's replay from its link to its matched end. It prints what each engine's run took. The tests find the well and the texts where the build's
# kelmo-replay --layout says they are. Screenshots go to BUILD_DIR/web-test/,
# BUILD_DIR/touch-test/ and BUILD_DIR/fill-test/.
set -euo pipefail

say() { echo "web-test: $*" >&2; }
die() { echo "web-test: error: $*" >&2; exit 1; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
tests=$repo/tests/web
[[ $# -le 1 ]] || die "usage: tools/web/test.sh [BUILD_DIR]"
build=${1:-$repo/build-web}
site="$build/site"
[[ -f $site/index.html && -f $site/kelmo.wasm ]] || die "no web build in $site: run tools/web/build.sh first"

pkg_who=web-test
# shellcheck source=../lib/packages.sh
. "$repo/tools/lib/packages.sh"
# The system Python: Debian's Selenium and Pillow live there.
pkg_install chromium chromium-driver python3 python3-selenium python3-pil g++
py=/usr/bin/python3
# shellcheck source=env.sh
. "$here/env.sh"
# shellcheck source=site_lib.sh
. "$here/site_lib.sh"
# shellcheck source=engines.sh
. "$here/engines.sh"

# The golden traces: the web build of kelmo-replay under node gives the same bytes.
say "golden traces through the web build of kelmo-replay under node"
pkg_install cmake
(cd "$build/kelmo" && ctest --output-on-failure)

out="$build/web-test"
rm -rf "$out"
mkdir -p "$out/serve"
cp -r "$site/." "$out/serve/"
# Test pages: the same page with a test script of tests/web/hooks/ loaded before page.js
# (the page's policy runs no inline script):
#   missing-frame.html  FieldFrame.png taken out of the game's files
#   gamepad.html        a standard gamepad, driven by the test through window.kelmoPad
#   engines.html        what the browser reports against the page's policy, kept for the test
#   no-idb.html         IndexedDB refused, as private windows and some frames refuse it
# and frame-host.html, a frame for viewports narrower than a browser's window allows.
page_script='<script src="page.js?b='
grep -q "^$page_script" "$site/index.html" || die "index.html changed: no page.js script line to put the test hooks before"
cp "$repo/tests/web/hooks/frame-host.html" "$out/serve/"
for hook in missing-frame gamepad csp no-idb; do
    cp "$repo/tests/web/hooks/$hook.js" "$out/serve/test-$hook.js"
    page=$hook.html
    [[ $hook == csp ]] && page=engines.html
    sed "s|^$page_script|<script src=\"test-$hook.js\"></script>\n&|" "$site/index.html" >"$out/serve/$page"
done

# Where the well and the texts lie, from the build's kelmo-replay.
web_layout "$build" "$out/layout.json"

web_serve "$out/serve" "$out/server.log" index.html

say "serving $out/serve on http://127.0.0.1:$port/"
rc=0
timeout 600 "$py" "$tests/web_test.py" "http://127.0.0.1:$port/" "$out" "$out/layout.json" || rc=1
# A cold first visit through a shaped server of the test's own: each file fetched once, the
# bytes within the goals, no layout shift.
say "a first visit over a phone network"
started=$SECONDS
timeout 400 "$py" "$tests/load_test.py" "$site" "$build/load-test" || rc=1
say "the first-visit tests took $((SECONDS - started)) s"
# The sound: the audio context from the first key or touch, the Sound button, M, the kept choice.
say "the page's sound"
timeout 300 "$py" "$tests/sound_test.py" "http://127.0.0.1:$port/" "$build/sound-test" || rc=1
# The phone tests serve their own copy of the site: they stop the server and deploy a new build.
say "the page on phones, by touch"
timeout 900 "$py" "$tests/touch_test.py" "$site" "$build/touch-test" "$out/layout.json" || rc=1

# The page's replays: the kit's web build of kelmo-replay makes the links and verifies the
# downloads; the fixture is a replay the desktop game recorded on Linux x86-64.
say "the page's replays"
replay_tool=$(kelmo_replay_program "$build/kelmo").js
replay_fixture=$repo/tests/replay/desktop-game.kelr
started=$SECONDS
timeout 600 "$py" "$tests/replay_test.py" "http://127.0.0.1:$port/" "$build/replay-test" "$out/layout.json" \
    "$replay_tool" "$replay_fixture" || rc=1
say "the replay tests took $((SECONDS - started)) s"

# The picture's fill, a game and the phone's view in each engine, on the same build and
# server; and the fixture's link played to its end.
node "$replay_tool" --link "$replay_fixture" >"$out/fixture-link.txt"
engines=${KELMO_WEB_ENGINES:-chromium firefox webkit}
for engine in $engines; do
    started=$SECONDS
    case $engine in
    chromium) env=() ;;
    firefox)
        pkg_install firefox-esr
        web_puppeteer "$repo"
        say "puppeteer-core ready in $web_puppeteer ($((SECONDS - started)) s)"
        env=(-u DISPLAY "KELMO_PUPPETEER=$web_puppeteer")
        ;;
    webkit)
        pkg_install webkit2gtk-driver xvfb
        if [[ -z ${web_display:-} ]]; then
            web_xvfb "$out/xvfb.log"
            # The server web_serve started, and the Xvfb, end with the script.
            trap 'kill "$web_server" "$web_xvfb" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
        fi
        env=("DISPLAY=$web_display")
        ;;
    *) die "no such engine: $engine (KELMO_WEB_ENGINES: chromium, firefox, webkit)" ;;
    esac
    say "$engine: the picture's fill, a game to its result, the touch layout and the phone's view"
    env "${env[@]}" timeout 600 "$py" "$tests/fill_test.py" "$engine" "http://127.0.0.1:$port/" "$build/fill-test" \
        "$out/layout.json" "$out/fixture-link.txt" || rc=1
    say "$engine took $((SECONDS - started)) s, installing included"
done
exit "$rc"
