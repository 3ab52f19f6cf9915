#!/usr/bin/env bash
# Cross-builds Kelmo for 64-bit ARM Linux (arm64: the Raspberry Pi and other arm64 machines)
# and writes its Debian package.
#
#   tools/arm64/build.sh [BUILD_DIR]      (default: build-arm64/ in the repository)
#
# Installs what is missing (tools/arm64/install-deps.sh: the arm64 architecture, the cross
# compiler, the arm64 libraries, GoogleTest, qemu-user), then builds the game, kelmo-replay and
# the tests in BUILD_DIR with packaging/build-deb.sh: the same Release build, flags and
# packaging files as the amd64 package, and the tests beside them, so that
# tools/arm64/test.sh tests the very program the package ships. Prints the package's path,
# BUILD_DIR/kelmo_<version>_arm64.deb, as the last line.
set -euo pipefail

say() { echo "build: $*" >&2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(realpath -m "${1:-$repo/build-arm64}")

t0=$SECONDS
# qemu must be there before the folder is configured: the toolchain file looks for it then.
"$here/install-deps.sh" test
say "installing took $((SECONDS - t0)) s"

t1=$SECONDS
# The tests are listed when CTest runs them, under qemu, rather than at build time.
"$repo/packaging/build-deb.sh" --arch arm64 "$build" \
    -DBUILD_TESTING=ON -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >&2
# build-deb.sh removed any older package before writing this one.
package=$(find "$build" -maxdepth 1 -name 'kelmo_*_arm64.deb' | head -n 1)
[[ -n $package ]] || { say "error: no arm64 package in $build"; exit 1; }
say "building and packaging took $((SECONDS - t1)) s; done in $((SECONDS - t0)) s"
echo "$package"
