#!/usr/bin/env bash
# Tests the web build in headless Chromium, as a player would.
#
#   tools/web/test.sh [BUILD_DIR]        (default: build-web; build it with tools/web/build.sh)
#
# First the golden traces: the web build of kelmo-replay runs them under node (ctest in
# BUILD_DIR/kelmo) and must give the same bytes. Then it installs what is missing (Chromium,
# ChromeDriver, Selenium, Pillow), serves BUILD_DIR/site on 127.0.0.1 with
# python3 -m http.server beside two test pages (one leaves Bitmap/FieldFrame.png out of the
# preloaded files, one has a made-up standard gamepad), and runs tools/web/web_test.py:
# title, sharp 2x picture, Z starts, moves and turns, a game to game over and its result,
# the missing image's failure line, the gamepad, focus, fullscreen keys, Esc. It prints the
# game frames a second and the time from page load to the title. Then tools/web/touch_test.py
# plays the page on an emulated landscape and portrait phone with fingers only: the layouts,
# the touch controls, the service worker offline and across a new build, installability,
# a cross-origin frame. Screenshots go to BUILD_DIR/web-test/ and BUILD_DIR/touch-test/.
set -euo pipefail

say() { echo "web-test: $*" >&2; }
die() { echo "web-test: error: $*" >&2; exit 1; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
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
# Test pages: the same game with a line of script added before it starts.
#   missing-frame.html  FieldFrame.png taken out of the game's files
#   gamepad.html        a standard gamepad, driven by the test through window.kelmoPad
"$py" - "$site/index.html" "$out/serve" <<'PY'
import sys
page = open(sys.argv[1]).read()
hook = "  if (typeof WebAssembly !== 'object'"
assert hook in page, 'index.html changed: no place for the test hooks'
variants = {
    'missing-frame.html': """  var kelmoReady = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () { Module.FS_unlink('/Bitmap/FieldFrame.png'); kelmoReady(); };
""",
    'gamepad.html': """  var kelmoTestPad = { id: 'Kelmo test pad', index: 0, connected: true, mapping: 'standard',
    timestamp: 1, axes: [0, 0, 0, 0], buttons: [] };
  for (var b = 0; b < 17; ++b) kelmoTestPad.buttons.push({ pressed: false, touched: false, value: 0 });
  navigator.getGamepads = function () { return [kelmoTestPad]; };
  window.kelmoPad = function (button, down) {
    kelmoTestPad.buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
    kelmoTestPad.timestamp += 1;
  };
""",
}
for name, script in variants.items():
    open(sys.argv[2] + '/' + name, 'w').write(page.replace(hook, script + hook, 1))
PY

web_serve "$out/serve" "$out/server.log" index.html

say "serving $out/serve on http://127.0.0.1:$port/"
rc=0
timeout 600 "$py" "$here/web_test.py" "http://127.0.0.1:$port/" "$out" || rc=1
# The phone tests serve their own copy of the site: they stop the server and deploy a new build.
say "the page on phones, by touch"
timeout 900 "$py" "$here/touch_test.py" "$site" "$build/touch-test" || rc=1
exit "$rc"
