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

say() { echo "build-deps: $*" >&2; }
die() { echo "build-deps: error: $*" >&2; exit 1; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
script="$here/$(basename "${BASH_SOURCE[0]}")"
toolchain="$here/mingw-w64-x86_64.cmake"
[[ -f $toolchain ]] || die "toolchain file missing: $toolchain"

hash=$(cat "$script" "$toolchain" | sha256sum | cut -c1-16)
cache_root=${HOME:?HOME is not set}/.cache/kelmo
prefix=${KELMO_WIN_PREFIX:-$cache_root/win-deps-$hash}
build_root=${KELMO_WIN_BUILD:-$repo/build-windows}
work="$build_root/deps-src"
jobs=${KELMO_JOBS:-2}
stamp="$prefix/.kelmo-deps"
[[ $jobs =~ ^[1-9][0-9]*$ ]] || die "KELMO_JOBS must be a positive number, not '$jobs'"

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

pkg_who=build-deps
# shellcheck source=../lib/packages.sh
. "$repo/tools/lib/packages.sh"

# Runs a command with its output in logs/<name>.log; on failure shows the end.
run_logged() {
    local name=$1 log="$work/logs/$1.log"
    shift
    if ! "$@" >>"$log" 2>&1; then
        tail -n 40 "$log" >&2
        die "$name failed: $* (full log: $log)"
    fi
}

fetch_source() {
    pkg_fetch_source "$1" "$work" "$work/logs" >>"$work/versions.txt"
}

# Configures, builds and installs one CMake project into the prefix.
cmake_build() {
    local name=$1 src=$2
    shift 2
    say "building $name"
    local t0=$SECONDS
    run_logged "$name" cmake -S "$src" -B "$work/build/$name" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DKELMO_WIN_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        "$@"
    run_logged "$name" cmake --build "$work/build/$name" -j "$jobs"
    run_logged "$name" cmake --install "$work/build/$name" --strip
    say "  $name took $((SECONDS - t0)) s"
}

# Every library must load on a bare Windows: no compiler runtime DLL beside it.
check_imports() {
    local dll bad
    for dll in "$@"; do
        [[ -f $dll ]] || die "missing after install: $dll"
        bad=$(x86_64-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/ { print $3 }' |
              grep -Ei '^(libgcc|libstdc|libwinpthread|libfreetype|zlib|libpng)' || true)
        [[ -z $bad ]] || die "$dll needs $bad at run time"
    done
}

pkg_install "${host_packages[@]}"

if [[ -f $stamp ]] && [[ $(head -n 1 "$stamp") == "$hash" ]]; then
    say "reusing $prefix"
    echo "$prefix"
    exit 0
fi

# A prefix given from outside is only wiped when it is ours (finished or not)
# or empty.
if [[ -d $prefix ]] && [[ -n $(ls -A "$prefix") ]] &&
   [[ ! -f $stamp ]] && [[ ! -f $stamp.partial ]]; then
    die "$prefix exists, is not empty and was not made by this script; pick another KELMO_WIN_PREFIX"
fi

t_start=$SECONDS
say "building the Windows libraries into $prefix (work folder $work)"
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work/logs" "$work/build"
touch "$stamp.partial"

for pkg in "$freetype_src" "$sdl2_src" "$image_src" "$ttf_src"; do
    fetch_source "$pkg"
done

# FreeType only lives inside SDL2_ttf.dll: static, and with none of its
# optional libraries, which Windows does not have.
cmake_build freetype "$work/$freetype_src" \
    -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE

cmake_build sdl2 "$work/$sdl2_src" \
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL2_DISABLE_SDL2MAIN=OFF -DSDL2_DISABLE_UNINSTALL=ON

# Under the stb backend PNG needs no libpng, yet the installed config still
# asks find_dependency(PNG) (and JPEG): skip those when stb does the decoding.
image_config="$work/$image_src/SDL2_imageConfig.cmake.in"
sed -i -E 's/^if\(SDL2IMAGE_(JPG|PNG) AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_\1 AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
    "$image_config"
grep -q '^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB' "$image_config" ||
    die "could not patch $image_config: has the SDL2_image source changed?"

cmake_build sdl2_image "$work/$image_src" \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF

cmake_build sdl2_ttf "$work/$ttf_src" \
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
    [[ -f $prefix/$f ]] || die "missing after install: $prefix/$f"
done

# Written last: a prefix without it is a build that did not finish.
{ echo "$hash"; cat "$work/versions.txt"; } >"$stamp"
rm -f "$stamp.partial"

# Builds from older recipes are never used again.
if [[ -z ${KELMO_WIN_PREFIX:-} ]]; then
    for old in "$cache_root"/win-deps-*; do
        if [[ $old != "$prefix" ]] && [[ -f $old/.kelmo-deps || -f $old/.kelmo-deps.partial ]]; then
            rm -rf "$old"
        fi
    done
fi
say "done in $((SECONDS - t_start)) s"
echo "$prefix"
