#!/usr/bin/env bash
# Cross-builds the Windows libraries the game links against: SDL2, SDL2_image
# (PNG through its built-in stb loader, no JPEG) and SDL2_ttf (no HarfBuzz) over
# a static FreeType, from Debian's own sources, into a private prefix.
#
# Prints the prefix on stdout, and nothing else; progress goes to stderr and
# each build's full output to a log in the work folder.
#
# The prefix is keyed by the hash of this script and of the toolchain file, so
# a changed recipe builds afresh and an unchanged one reuses the last build.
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
deps_setup win "$(cat "$script" "$toolchain" | sha256sum | cut -c1-16)" "$repo/build-windows"
deps_install_options=(--strip)

# The Debian source packages, in build order.
freetype_src=freetype
sdl2_src=libsdl2
image_src=libsdl2-image
ttf_src=libsdl2-ttf

host_packages=(
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    cmake make dpkg-dev xz-utils
)

deps_configure() {
    local name=$1 src=$2 dir=$3
    shift 3
    deps_run_logged "$name" cmake -S "$src" -B "$dir" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DKELMO_WIN_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        "$@"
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
deps_fetch "$freetype_src" "$sdl2_src" "$image_src" "$ttf_src"

# FreeType only lives inside SDL2_ttf.dll: static, and with none of its
# optional libraries, which Windows does not have.
deps_cmake freetype "$work/$freetype_src" \
    -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE

deps_cmake sdl2 "$work/$sdl2_src" \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL2_DISABLE_SDL2MAIN=OFF -DSDL2_DISABLE_UNINSTALL=ON

deps_image_config_for_stb "$work/$image_src"
deps_cmake sdl2_image "$work/$image_src" \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF

deps_cmake sdl2_ttf "$work/$ttf_src" \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

# Licences for whoever ships the game: upstream's own text and Debian's
# record of every file's copyright (stb_image, miniz and qoi inside
# SDL2_image; FreeType inside SDL2_ttf; the mingw-w64 runtime inside every
# program linked with -static).
lic="$prefix/share/licenses"
mkdir -p "$lic/freetype" "$lic/mingw-w64"
cp "$work/$freetype_src/LICENSE.TXT" "$work/$freetype_src/docs/FTL.TXT" "$lic/freetype/"
for pkg in "$freetype_src" "$sdl2_src" "$image_src" "$ttf_src"; do
    mkdir -p "$lic/$pkg"
    cp "$work/$pkg/debian/copyright" "$lic/$pkg/debian-copyright"
done
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$lic/mingw-w64/debian-copyright"
cp "$work/versions.txt" "$prefix/share/kelmo-deps-versions.txt"

check_imports "$prefix/bin/SDL2.dll" "$prefix/bin/SDL2_image.dll" "$prefix/bin/SDL2_ttf.dll"
for f in lib/libSDL2main.a lib/cmake/SDL2/SDL2Config.cmake \
         lib/cmake/SDL2_image/SDL2_imageConfig.cmake lib/cmake/SDL2_ttf/SDL2_ttfConfig.cmake; do
    [[ -f $prefix/$f ]] || pkg_die "missing after install: $prefix/$f"
done

deps_finish
