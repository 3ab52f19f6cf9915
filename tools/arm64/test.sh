#!/usr/bin/env bash
# Runs the arm64 build's tests on this machine under qemu-user: the unit tests and the replay
# traces through CTest (CMAKE_CROSSCOMPILING_EMULATOR is qemu-aarch64), the real-window smoke
# test of the arm64 game (tests/window/smoke_test.sh arm64), then the package check
# (check-package.sh: lintian, install through multiarch, start under qemu, purge).
#
#   tools/arm64/test.sh [BUILD_DIR]      (default: build-arm64/, as build.sh)
#
# Run build.sh on the same BUILD_DIR first. The package check installs and removes a package:
# it runs as root (through sudo otherwise). The real-window tests of tests/window/ start the
# game and their helper by name, so a cross build leaves them out; the smoke test covers the
# window.
# Screenshots are kept in BUILD_DIR/smoke/ and BUILD_DIR/installed-shots/.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=../lib/build_facts.sh
. "$repo/tools/lib/build_facts.sh"
build=$(realpath -m "${1:-$repo/build-arm64}")
[[ -f $build/CTestTestfile.cmake && -f $build/CMakeCache.txt ]] ||
    { echo "test: no tests in $build: run tools/arm64/build.sh first" >&2; exit 2; }
grep -q '^CMAKE_TOOLCHAIN_FILE:.*aarch64-linux-gnu' "$build/CMakeCache.txt" ||
    { echo "test: $build is not an arm64 build: run tools/arm64/build.sh on it first" >&2; exit 2; }
package=$(ls "$build"/kelmo_*_arm64.deb 2>/dev/null | head -n 1)
[[ -n $package ]] || { echo "test: no arm64 package in $build: run tools/arm64/build.sh first" >&2; exit 2; }

"$here/install-deps.sh" test
"$repo/tools/install-deps.sh" only xvfb xauth xdotool imagemagick x11-utils file >&2
qemu=$(command -v qemu-aarch64) || { echo "test: qemu-aarch64 is missing after installing qemu-user" >&2; exit 2; }
# The traces name their emulator when the folder is configured: a folder configured before
# qemu was installed runs nothing under it.
grep -qF -- "-DEMULATOR=$qemu" "$build/tests/traces/CTestTestfile.cmake" ||
    { echo "test: $build was configured without qemu; build it anew with tools/arm64/build.sh" >&2; exit 2; }

t0=$SECONDS
echo "== Unit tests and traces under $qemu (binfmt_misc is not used: CTest starts each program through qemu)"
(cd "$build" && ctest --output-on-failure -j "${KELMO_JOBS:-2}" --timeout 300)
# Shows that they ran the arm64 programs, under qemu.
(cd "$build" && ctest -V -R '^(trace\.clears|replay\.PadLine\.GoodLines)$' --timeout 300 2>&1) |
    grep -E 'Test command: .*qemu|running .* under ' | sed 's/^[0-9]*: //' ||
    { echo "test: the tests did not run under qemu" >&2; exit 1; }
echo "Left out: the real-window tests of tests/window/, which a cross build does not build (they start kelmo and their helper by name)"
echo "Unit tests and traces under qemu took $((SECONDS - t0)) s"

t1=$SECONDS
echo "== Smoke test of $build/kelmo under qemu on a private Xvfb"
"$repo/tests/window/smoke_test.sh" arm64 "$build/kelmo" "$build" "$(kelmo_replay_program "$build")" "$build/smoke"
echo "Smoke test under qemu took $((SECONDS - t1)) s"

t2=$SECONDS
echo "== The arm64 package: lintian, installed through multiarch, started under qemu, purged"
if [[ $(id -u) -eq 0 ]]; then
    "$here/check-package.sh" "$package"
else
    sudo "$here/check-package.sh" "$package"
fi
echo "Package check took $((SECONDS - t2)) s; all arm64 tests took $((SECONDS - t0)) s"
