#!/usr/bin/env bash
# Cross-builds the Windows libraries the game links against: SDL2, SDL2_image
# (PNG through its built-in stb loader, no JPEG) and SDL2_ttf (no HarfBuzz) over
# a static FreeType, from Debian's own sources, into a private prefix. The stack
# is the web build's (tools/lib/deps.sh, deps_sdl_stack); this script gives it
# the mingw-w64 toolchain, shared DLLs and their checks.
#
# Prints the prefix on stdout, and nothing else; progress goes to stderr and
# each build's full output to a log in the work folder.
#
# The prefix is keyed by the hash of this script, of tools/lib/deps.sh and of the
# toolchain file, so a changed recipe builds afresh and an unchanged one reuses
# the last build.
#
# Environment:
#   KELMO_WIN_PREFIX  where the libraries go
#                     (default ~/.cache/kelmo/win-deps-<hash>)
#   KELMO_WIN_BUILD   build folder (default <repo>/build-windows); sources and
#                     build trees go in its deps-src/
#   KELMO_JOBS        parallel build jobs (default 2: the machines are shared)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
script="$here/$(basename "${BASH_SOURCE[0]}")"
toolchain="$here/mingw-w64-x86_64.cmake"

pkg_who=build-deps
# shellcheck source=../lib/packages.sh
. "$repo/tools/lib/packages.sh"
# shellcheck source=../lib/deps.sh
. "$repo/tools/lib/deps.sh"
[[ -f $toolchain ]] || pkg_die "toolchain file missing: $toolchain"
deps_setup win "$(deps_key "$script" "$toolchain")" "$repo/build-windows"
# SDL's assertions name their source files: the work folder, named after the checkout, is
# mapped away, so the libraries are the same wherever they were built.
deps_path_map="-ffile-prefix-map=$work=kelmo-deps"
deps_install_options=(--strip)

host_packages=(
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    cmake make dpkg-dev xz-utils
)

# Each library's DLL carries a time in its header, which the linker and the strip at
# install take from SOURCE_DATE_EPOCH: the time of the library's Debian changelog, as
# Debian's own builds do, so the cached DLLs are the same whenever they are built. Set here,
# in this shell, for the build and the install that follow the configure (deps_cmake).
deps_configure() {
    local name=$1 src=$2 dir=$3
    shift 3
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$src/debian/changelog" -STimestamp) ||
        pkg_die "no Debian changelog in $src"
    export SOURCE_DATE_EPOCH
    deps_run_logged "$name" cmake -S "$src" -B "$dir" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DKELMO_WIN_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_C_FLAGS="$deps_path_map" \
        "$@"
}

# SDL2 as DLLs beside the game, with SDL2main for its WinMain.
deps_sdl2() {
    deps_cmake sdl2 "$1" \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF \
        -DSDL2_DISABLE_SDL2MAIN=OFF -DSDL2_DISABLE_UNINSTALL=ON
}

# Every library must load on a bare Windows: no compiler runtime DLL beside it.
check_imports() {
    local dll bad
    for dll in "$@"; do
        [[ -f $dll ]] || pkg_die "missing after install: $dll"
        bad=$(x86_64-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/ { print $3 }' |
              grep -Ei '^(libgcc|libstdc|libwinpthread|libfreetype|zlib|libpng)' || true)
        [[ -z $bad ]] || pkg_die "$dll needs $bad at run time"
    done
}

pkg_install "${host_packages[@]}"
deps_reuse
deps_begin
deps_sdl_stack -DSDL2IMAGE_BACKEND_WIC=OFF

# The mingw-w64 runtime is inside every program linked with -static.
mkdir -p "$prefix/share/licenses/mingw-w64"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$prefix/share/licenses/mingw-w64/debian-copyright"
cp "$work/versions.txt" "$prefix/share/kelmo-deps-versions.txt"

check_imports "$prefix/bin/SDL2.dll" "$prefix/bin/SDL2_image.dll" "$prefix/bin/SDL2_ttf.dll"
deps_check_installed lib/libSDL2main.a lib/cmake/SDL2/SDL2Config.cmake \
    lib/cmake/SDL2_image/SDL2_imageConfig.cmake lib/cmake/SDL2_ttf/SDL2_ttfConfig.cmake

deps_finish
