#!/usr/bin/env bash
# Builds Kelmo for 64-bit Windows with mingw-w64 and packs what a Windows player unpacks
# and runs: kelmo.exe, kelmo-replay.exe, the three SDL DLLs, Bitmap/, fonts/, every licence and a
# README.
#
#   tools/windows/build.sh [--no-tests] [BUILD_DIR]
#
# BUILD_DIR defaults to build-windows/kelmo in the repository. The tests are built too
# (tools/windows/test.sh runs them under Wine) unless --no-tests is given. Prints the zip's
# path as the last line; the unpacked folder is beside it, in BUILD_DIR/package/.
#
# Environment: KELMO_JOBS (parallel jobs, default 2), and what build-deps.sh reads
# (KELMO_WIN_PREFIX, KELMO_WIN_BUILD).
set -euo pipefail

say() { echo "build: $*" >&2; }
die() { echo "build: error: $*" >&2; exit 1; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
# shellcheck source=../lib/build_facts.sh
. "$repo/tools/lib/build_facts.sh"
toolchain=$here/mingw-w64-x86_64.cmake

tests=ON
if [[ ${1:-} == --no-tests ]]; then
    tests=OFF
    shift
fi
build=$(realpath -m "${1:-$repo/build-windows/kelmo}")
jobs=${KELMO_JOBS:-2}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || die "KELMO_JOBS must be a positive number, not '$jobs'"

# The tests run under Wine, and the toolchain file settles the emulator when the folder is
# configured: Wine must be there before that, or the folder holds tests nothing can run.
needed=(zip)
[[ $tests == ON ]] && needed+=(googletest wine wine64)
"$repo/tools/install-deps.sh" only "${needed[@]}" >&2

t0=$SECONDS
prefix=$("$here/build-deps.sh")
[[ -d $prefix/bin ]] || die "build-deps.sh gave no usable prefix ('$prefix')"

# GoogleTest for Windows, from Debian's own source of it, cached like the libraries and
# keyed by its version and the toolchain.
gtest_dir=()
if [[ $tests == ON ]]; then
    gtest_version=$(dpkg-query -W -f='${Version}' googletest)
    gtest_key=$( { echo "$gtest_version"; cat "$toolchain"; } | sha256sum | cut -c1-16)
    gtest_prefix=$HOME/.cache/kelmo/win-gtest-$gtest_key
    if [[ ! -f $gtest_prefix/.kelmo-gtest ]]; then
        say "building GoogleTest $gtest_version for Windows into $gtest_prefix"
        gtest_build=$build/gtest-build
        rm -rf "$gtest_prefix" "$gtest_build"
        {
            cmake -S /usr/src/googletest -B "$gtest_build" \
                -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELMO_WIN_PREFIX="$prefix" \
                -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$gtest_prefix" &&
                cmake --build "$gtest_build" -j "$jobs" &&
                cmake --install "$gtest_build"
        } >"$build.gtest.log" 2>&1 || { tail -n 30 "$build.gtest.log" >&2; die "GoogleTest build failed (log: $build.gtest.log)"; }
        rm -rf "$gtest_build" "$build.gtest.log"
        echo "$gtest_version" >"$gtest_prefix/.kelmo-gtest"
        for old in "$HOME"/.cache/kelmo/win-gtest-*; do
            if [[ $old != "$gtest_prefix" ]]; then rm -rf "$old"; fi
        done
    fi
    gtest_dir=(-DGTest_DIR="$gtest_prefix/lib/cmake/GTest")
fi

# The tests are listed when CTest runs them, under Wine, rather than at build time: the
# build then needs no Wine at all.
say "configuring $build"
cmake -S "$repo" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DKELMO_WIN_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING="$tests" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
    "${gtest_dir[@]}" >/dev/null
say "building"
cmake --build "$build" -j "$jobs" >&2

# ------------------------------------------------------------------ the player's folder
version=$(kelmo_version)
name=kelmo-$version-windows-x86_64
package=$build/package/$name
rm -rf "$build/package"
mkdir -p "$package/licenses"

x86_64-w64-mingw32-strip -o "$package/kelmo.exe" "$build/kelmo.exe"
x86_64-w64-mingw32-strip -o "$package/kelmo-replay.exe" "$(kelmo_replay_program "$build").exe"
cp "$prefix/bin/SDL2.dll" "$prefix/bin/SDL2_image.dll" "$prefix/bin/SDL2_ttf.dll" "$package/"
cp -r "$repo/Bitmap" "$repo/fonts" "$package/"

licenses=$prefix/share/licenses
cp "$repo/LICENSE" "$package/licenses/Kelmo.txt"
cp "$licenses/SDL2/LICENSE.txt" "$package/licenses/SDL2.txt"
cp "$licenses/SDL2_image/LICENSE.txt" "$package/licenses/SDL2_image.txt"
cp "$licenses/SDL2_ttf/LICENSE.txt" "$package/licenses/SDL2_ttf.txt"
cp "$licenses/freetype/LICENSE.TXT" "$package/licenses/FreeType.txt"
cp "$licenses/freetype/FTL.TXT" "$package/licenses/FreeType-FTL.txt"
cp "$repo/fonts/LICENSE-unifont.txt" "$package/licenses/GNU-Unifont.txt"
# Debian's record of every file's copyright in each library (stb_image and the other
# decoders inside SDL2_image, FreeType inside SDL2_ttf), and of the mingw-w64 runtime
# that -static puts inside kelmo.exe.
cp "$licenses/libsdl2/debian-copyright" "$package/licenses/SDL2-all-files.txt"
cp "$licenses/libsdl2-image/debian-copyright" "$package/licenses/SDL2_image-all-files.txt"
cp "$licenses/libsdl2-ttf/debian-copyright" "$package/licenses/SDL2_ttf-all-files.txt"
cp "$licenses/freetype/debian-copyright" "$package/licenses/FreeType-all-files.txt"
cp "$licenses/mingw-w64/debian-copyright" "$package/licenses/mingw-w64-runtime.txt"

# Notepad before Windows 10 shows a file with bare LF line ends as one line.
sed 's/$/\r/' >"$package/README.txt" <<EOF
Kelmo $version for Windows (64-bit)

A falling-block puzzle game. The window can be resized, maximised or made
fullscreen (F11 or Alt+Enter); the picture fills it, crisp: every game pixel
comes out the same size. To have whole multiples only, with black bars around,
set KELMO_SCALE to whole, as from a command prompt in this folder:
  set KELMO_SCALE=whole
  kelmo.exe
KELMO_SCALE=fill, the default, fills the window or the screen.

Play: double-click kelmo.exe. Keep the files of this folder together: the game
needs the three SDL DLLs, Bitmap\ and fonts\ beside it. Only one copy runs at a
time; a second one ends at once.

Every game is kept as a replay when it ends, named by date, time and score, in
%APPDATA%\Kelmo\replays\ (a game that is killed loses at most its last few
seconds: its journal there becomes a replay at the next start). From a command
prompt in this folder:
  kelmo.exe --watch FILE     watch a replay: a .kelr file, or a link to one
  kelmo.exe --watch last     watch the game played last
  kelmo.exe --help           the options
Keys while watching: Space pause; . one frame forward while paused; + and -
speed (1/4x to 8x); Home back to the start; End straight to the result; Esc
quit. Watching works while a game runs.
  kelmo-replay.exe --verify FILE    checks that a replay plays to the frame
                                    count, score and final state it holds
  kelmo-replay.exe --link FILE      prints it as a link to the game's page

Keys:
  Left, Right    move (hold to repeat)
  Down           drop faster; locks a resting block at once
  Z              turn; start the game; leave the game-over screen
  X              turn the other way
  Esc            quit, at any moment
  F11, Alt+Enter fullscreen, and back to the window
  M              sound off, and on again (kept for the next run)
  [ and ]        volume a step down or up (kept for the next run)
A game controller alone plays it all: A = Z, B = X, the D-pad or the left
stick move and drop, and Back + Start held together for a second quit;
Back + Y pressed together turn the sound off and on; Back with the left or
right shoulder turns the volume down or up.

Sound: made by the game itself, no files. Whether it was left off, and its
volume, are kept in %APPDATA%\Kelmo\settings.txt. Set KELMO_SOUND=off to start muted whatever
was kept (KELMO_SOUND=on: with sound). Without a sound device the game plays
silent.

Licences, in licenses\:
  Kelmo.txt                   the game (MIT)
  SDL2.txt, SDL2_image.txt,   the SDL libraries (zlib licence)
  SDL2_ttf.txt
  FreeType.txt, FreeType-FTL.txt
                              FreeType, built into SDL2_ttf.dll (FreeType
                              licence)
  GNU-Unifont.txt             the font in fonts\ (also beside it there)
  *-all-files.txt             every file's copyright in each library, with
                              the image decoders built into SDL2_image.dll
  mingw-w64-runtime.txt       the compiler's runtime built into kelmo.exe
EOF

# Every DLL the player's folder needs is in it; everything else must come with Windows.
system_dlls=" advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll setupapi.dll shell32.dll user32.dll version.dll winmm.dll "
[[ $(x86_64-w64-mingw32-objdump -p "$package/kelmo.exe" | awk '/^Subsystem/ { print $2 }') == 00000002 ]] ||
    die "kelmo.exe is not a Windows GUI program"
for binary in "$package"/*.exe "$package"/*.dll; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ { print $3 }'); do
        lower=${dll,,}
        if [[ $system_dlls == *" $lower "* ]]; then
            continue
        fi
        [[ -f $package/$dll ]] || die "$(basename "$binary") needs $dll, which is neither shipped nor part of Windows"
    done
done
if x86_64-w64-mingw32-objdump -p "$package/kelmo.exe" | grep -Eiq 'DLL Name: *(libgcc|libstdc|libwinpthread)'; then
    die "kelmo.exe imports a compiler runtime DLL"
fi

# Timestamps from the sources' time, so the same sources give the same zip.
stamp=$(kelmo_source_time 2>/dev/null) || stamp=$(date +%s)
find "$package" -exec touch -h -d "@$stamp" {} +
(cd "$build/package" && find "$name" -print | LC_ALL=C sort | zip -q -X -D -@ "$name.zip")
say "done in $((SECONDS - t0)) s: $package"
echo "$build/package/$name.zip"
