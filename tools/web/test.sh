#!/usr/bin/env bash
# Tests the web build in headless Chromium, as a player would.
#
#   tools/web/test.sh [BUILD_DIR]        (default: build-web; build it with tools/web/build.sh)
#
# First the golden traces: the web build of kelmo-replay runs them under node (ctest in
# BUILD_DIR/kelmo) and must give the same bytes. Then it installs what is missing (Chromium,
# ChromeDriver, Selenium, Pillow), serves BUILD_DIR/site on 127.0.0.1 with
# python3 -m http.server beside two test pages (one leaves Bitmap/FieldFrame.png out of the
# preloaded files, one has a made-up standard gamepad), and runs tests/web/web_test.py:
# title, sharp 2x picture, Z starts, moves and turns, a game to game over and its result,
# the missing image's failure line, the gamepad, focus, fullscreen keys, Esc. It prints the
# game frames a second and the time from page load to the title. Then tests/web/touch_test.py
# plays the page on an emulated landscape and portrait phone with fingers only: the layouts,
# the touch controls, the service worker offline and across a new build, installability,
# a cross-origin frame. Both check that the browser reported nothing against the page's
# Content-Security-Policy. The tests find the well and the texts where the build's
# kelmo-replay --layout says they are. Screenshots go to BUILD_DIR/web-test/ and
# BUILD_DIR/touch-test/.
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
pkg_install chromium chromium-driver python3 python3-selenium python3-pil
py=/usr/bin/python3
# shellcheck source=env.sh
. "$here/env.sh"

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
page_script='<script src="page.js?b='
grep -q "^$page_script" "$site/index.html" || die "index.html changed: no page.js script line to put the test hooks before"
for hook in missing-frame gamepad; do
    cp "$repo/tests/web/hooks/$hook.js" "$out/serve/test-$hook.js"
    sed "s|^$page_script|<script src=\"test-$hook.js\"></script>\n&|" "$site/index.html" >"$out/serve/$hook.html"
done

# Where the well and the texts lie, from the build's kelmo-replay.
web_layout "$build" "$out/layout.json"

web_serve "$out/serve" "$out/server.log" index.html

say "serving $out/serve on http://127.0.0.1:$port/"
rc=0
timeout 600 "$py" "$tests/web_test.py" "http://127.0.0.1:$port/" "$out" "$out/layout.json" || rc=1
# The phone tests serve their own copy of the site: they stop the server and deploy a new build.
say "the page on phones, by touch"
timeout 900 "$py" "$tests/touch_test.py" "$site" "$build/touch-test" "$out/layout.json" || rc=1
exit "$rc"
