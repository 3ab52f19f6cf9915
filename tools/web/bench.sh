#!/usr/bin/env bash
# Chromium's CPU while Kelmo plays in it, with WebGL and with SDL's software renderer, side
# by side with a bare SDL2 page over the same libraries that draws 60 tiles a frame
# (bench/web_bare.cpp). Also the frames a second each page ran. Then the phone page
# (tools/web/touch_bench.py): touch against key latency in frames, and the CPU in the phone
# layout beside the bare page in the same layout. A benchmark: it prints figures and never
# fails on them.
#
#   tools/web/bench.sh [BUILD_DIR [SECONDS [ROUNDS]]]     (build-web, 15 s, 2 rounds)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-$repo/build-web}
seconds=${2:-15}
rounds=${3:-2}
[[ -f $build/site/kelmo.wasm && -f $build/bench/kelmo_web_bare.wasm ]] ||
    { echo "web-bench: error: no web build in $build: run tools/web/build.sh first" >&2; exit 1; }

pkg_who=web-bench
# shellcheck source=../lib/packages.sh
. "$repo/tools/lib/packages.sh"
pkg_install chromium chromium-driver python3 python3-selenium python3-pil python3-psutil
py=/usr/bin/python3
# shellcheck source=env.sh
. "$here/env.sh"

web_serve "$build" "$build/bench-server.log" site/index.html
cd "$here"
"$py" web_bench.py "http://127.0.0.1:$port/site/" "http://127.0.0.1:$port/bench/" "$seconds" "$rounds"
echo
"$py" touch_bench.py "http://127.0.0.1:$port/site/" "http://127.0.0.1:$port/bench/" "$seconds" "$rounds"
