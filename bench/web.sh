#!/usr/bin/env bash
# Chromium's CPU while Kelmo plays in it, with WebGL and with SDL's software renderer, side
# by side with a bare SDL2 page over the same libraries that draws 60 tiles a frame
# (bench/web_bare.cpp), both filling a 1366 x 657 viewport (a laptop's browser window: the
# picture at 1.3x, drawn at 2x and brought down by the browser; VIEWPORT says another). Also
# the frames a second each page ran. Then the phone page
# (bench/touch_bench.py): touch against key latency in frames, and the CPU in the phone
# layout beside the bare page in the same layout. A benchmark: it prints figures and never
# fails on them.
#
#   [STILL=1] bench/web.sh [BUILD_DIR [SECONDS [ROUNDS [VIEWPORT]]]]   (build-web, 15 s, 2 rounds,
#                                             1366x657; tools/web/build.sh builds both pages)
# STILL=1: the game left at its title beside an empty bare page (web_bench.py still), and no
# phone page.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${1:-$repo/build-web}
seconds=${2:-15}
rounds=${3:-2}
viewport=${4:-1366x657}
[[ -f $build/site/kelmo.wasm && -f $build/bench/kelmo_web_bare.wasm ]] ||
    { echo "web-bench: error: no web build in $build: run tools/web/build.sh first" >&2; exit 1; }

pkg_who=web-bench
# shellcheck source=../tools/lib/packages.sh
. "$repo/tools/lib/packages.sh"
pkg_install chromium chromium-driver python3 python3-selenium python3-pil python3-psutil
py=/usr/bin/python3
# shellcheck source=../tools/web/env.sh
. "$repo/tools/web/env.sh"
# shellcheck source=../tools/web/site_lib.sh
. "$repo/tools/web/site_lib.sh"

web_layout "$build" "$build/bench-layout.json"
web_serve "$build" "$build/bench-server.log" site/index.html
"$py" "$here/web_bench.py" "http://127.0.0.1:$port/site/" "http://127.0.0.1:$port/bench/" "$seconds" "$rounds" \
    "$viewport" ${STILL:+still}
[[ -z ${STILL:-} ]] || exit 0
echo
"$py" "$here/touch_bench.py" "$build/bench-layout.json" "http://127.0.0.1:$port/site/" "http://127.0.0.1:$port/bench/" \
    "$seconds" "$rounds"
