#!/usr/bin/env bash
# Installs what is missing, builds Kelmo and starts it from the folder that holds Bitmap/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh" run
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)"
# The game reads Bitmap/ from the current folder; the build folder holds a copy beside it.
cd "$top/build"
exec ./kelmo
