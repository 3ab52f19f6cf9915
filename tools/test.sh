#!/usr/bin/env bash
# Installs what is missing, builds Kelmo with its tests and runs every test.
#   tools/test.sh [BUILD_DIR [extra cmake arguments...]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-test}
shift || true
"$top/tools/install-deps.sh" test
# The benchmarks are built too (not run), so a change to the code they share cannot leave
# them broken.
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DKELMO_BENCH=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
