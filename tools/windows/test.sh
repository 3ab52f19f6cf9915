#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: the unit tests and the replay traces through
# CTest (CMAKE_CROSSCOMPILING_EMULATOR is wine64), then the real-window smoke test of the
# player's folder (tests/window/smoke_test.sh windows).
#
#   tools/windows/test.sh [BUILD_DIR]      (default: build-windows/kelmo, as build.sh)
#
# Run build.sh on the same BUILD_DIR first. Everything runs in a Wine prefix of its own,
# BUILD_DIR/wineprefix (or $KELMO_WINEPREFIX), made on first use; its server is stopped
# after each part. The smoke test's screenshots are kept in BUILD_DIR/smoke/.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=../lib/build_facts.sh
. "$repo/tools/lib/build_facts.sh"
build=$(realpath -m "${1:-$repo/build-windows/kelmo}")
[[ -f $build/CTestTestfile.cmake && -f $build/CMakeCache.txt ]] || { echo "test: no tests in $build: run tools/windows/build.sh first" >&2; exit 2; }
grep -q '^CMAKE_TOOLCHAIN_FILE:.*mingw-w64' "$build/CMakeCache.txt" ||
    { echo "test: $build is not a Windows build: run tools/windows/build.sh on it first" >&2; exit 2; }
folder=$(find "$build/package" -mindepth 1 -maxdepth 1 -type d -name 'kelmo-*-windows-*' 2>/dev/null | head -n1)
[[ -n $folder ]] || { echo "no player's folder in $build/package: run tools/windows/build.sh first" >&2; exit 2; }

"$repo/tools/install-deps.sh" only wine wine64 xvfb xauth xdotool imagemagick x11-utils file g++ libx11-dev >&2

# shellcheck source-path=SCRIPTDIR
. "$here/wine_lib.sh"
export KELMO_WINEPREFIX=${KELMO_WINEPREFIX:-$build/wineprefix}
trap wine_down EXIT

# A folder configured before Wine was installed (build.sh installs it now, older folders
# may lack it) has no emulator for CTest and the traces: configure it again with one.
wine_find || { echo "test: wine64 is missing after installing it; cannot run the Windows tests" >&2; exit 2; }
# The traces name their emulator when the folder is configured.
runs_under_wine() { grep -qF -- "-DEMULATOR=$wine64" "$build/tests/traces/CTestTestfile.cmake" 2>/dev/null; }
if ! runs_under_wine; then
    echo "test: $build was configured without Wine; configuring it again with $wine64"
    cmake -S "$repo" -B "$build" -DCMAKE_CROSSCOMPILING_EMULATOR="$wine64" >/dev/null
    cmake --build "$build" -j "${KELMO_JOBS:-2}" >/dev/null
    runs_under_wine ||
        { echo "test: $build still has no Wine emulator after configuring it again; build it anew with tools/windows/build.sh" >&2; exit 2; }
fi

# The unit tests need no display: the kit's tests use SDL's dummy driver. Their Wine
# session ends before the smoke test starts its own, on its Xvfb (see wine_lib.sh).
t1=$SECONDS
unset DISPLAY
wine_up "$KELMO_WINEPREFIX"
echo "Wine up in $((SECONDS - t1)) s ($KELMO_WINEPREFIX)"
(cd "$build" && ctest --output-on-failure -j "${KELMO_JOBS:-2}" --timeout 120)
# Shows that the traces ran the Windows program, under Wine.
trace_run=$(cd "$build" && ctest -R '^trace\.clears$' -V --timeout 120 2>&1) || true
grep 'running .* under ' <<<"$trace_run" ||
    { echo "test: the replay traces did not run under Wine" >&2; exit 1; }
wine_down
echo "Unit tests under Wine took $((SECONDS - t1)) s"

t2=$SECONDS
"$repo/tests/window/smoke_test.sh" windows "$folder/kelmo.exe" "$folder" "$(kelmo_replay_program "$build").exe" "$build/smoke"
echo "Smoke test under Wine took $((SECONDS - t2)) s"
