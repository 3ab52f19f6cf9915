#!/usr/bin/env bash
# Builds the web libraries the game links against: SDL2 and SDL2_image (PNG through its
# built-in stb loader, BMP through SDL, no other format), static and built for size; the
# page draws its text from an atlas made at build time (tools/make_atlas.py), so it needs
# neither SDL2_ttf nor FreeType. Built with Debian's emscripten from Debian's own sources,
# into a private prefix. The stack is the Windows build's (tools/lib/deps.sh,
# deps_sdl_stack); this script gives it emscripten, static libraries and SDL2's recorded
# configure answers.
#
#   tools/web/build-deps.sh [--record]
#
# Prints the prefix on stdout, and nothing else; progress goes to stderr and each build's
# full output to a log in the work folder.
#
# SDL2's CMake configure runs some 320 compile-and-link checks, minutes under emcc. Their
# answers are recorded once per emscripten and SDL version in
# tools/web/sdl2-configure-emscripten-<version>-sdl-<version>.cmake and loaded with
# cmake -C. The file also holds the hash of the SDL_config.h that a full configure gave,
# and every build checks that the recorded answers give the same header. --record (or a
# missing file for these versions) runs the full configure, writes the file and checks
# it; commit the file it writes.
#
# The prefix is keyed by the hash of this script, of env.sh and of tools/lib/deps.sh, and by
# the versions of emscripten and SDL, so a changed recipe builds afresh and an unchanged one
# reuses the last build.
#
# Environment:
#   KELMO_WEB_PREFIX  where the libraries go (default ~/.cache/kelmo/web-deps-<hash>)
#   KELMO_WEB_BUILD   build folder (default <repo>/build-web); sources and build trees go
#                     in its deps-src/
#   KELMO_JOBS        parallel build jobs (default 2: the machines are shared)
set -euo pipefail

record=0
if [[ ${1:-} == --record ]]; then
    record=1
    shift
fi
if [[ $# -ne 0 ]]; then
    echo "usage: tools/web/build-deps.sh [--record]" >&2
    exit 2
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
script="$here/$(basename "${BASH_SOURCE[0]}")"

pkg_who=build-deps
# shellcheck source=../lib/packages.sh
. "$repo/tools/lib/packages.sh"
# shellcheck source=../lib/deps.sh
. "$repo/tools/lib/deps.sh"
# shellcheck source=env.sh
. "$here/env.sh"

sdl2_src=$deps_sdl2_src
pkg_install emscripten cmake make dpkg-dev xz-utils

em_version=$(web_emscripten_version)
[[ -n $em_version ]] || pkg_die "cannot tell emscripten's version from 'emcc --version'"
# The SDL version is that of Debian's source package, known before fetching it.
sdl_version=$(apt-cache showsrc "$sdl2_src" 2>/dev/null | sed -n 's/^Version: \([0-9.]*\).*/\1/p' | sort -V | tail -n 1)
if [[ -z $sdl_version ]]; then
    pkg_ensure_deb_src "$sdl2_src"
    sdl_version=$(apt-cache showsrc "$sdl2_src" | sed -n 's/^Version: \([0-9.]*\).*/\1/p' | sort -V | tail -n 1)
fi
[[ -n $sdl_version ]] || pkg_die "cannot tell the version of Debian's $sdl2_src source"
answers="$here/sdl2-configure-emscripten-$em_version-sdl-$sdl_version.cmake"
[[ -f $answers ]] || record=1

# The answers file is named in the key, not hashed: it changes only with --record, which
# builds afresh anyway, and every build checks the header it gives.
hash=$( { deps_key "$script" "$here/env.sh"; basename "$answers"; } | sha256sum | cut -c1-16)
deps_setup web "$hash" "$repo/build-web"
# SDL's assertions name their source files: the work folder, named after the checkout, is
# mapped away, so the libraries are the same wherever they were built.
deps_path_map="-ffile-prefix-map=$work=kelmo-deps"

# Built for size: every first visit downloads the libraries inside kelmo.wasm (bench/README.md
# has the frame times at this and at -O3).
web_size_flags="-Oz -DNDEBUG"

deps_configure() {
    local name=$1 src=$2 dir=$3
    shift 3
    deps_run_logged "$name" emcmake cmake -S "$src" -B "$dir" \
        -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_C_FLAGS_RELEASE=$web_size_flags" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_FLAGS="$deps_path_map" \
        "$@"
}

sdl_config_header() {
    local dir=$1 header
    header=$(find "$dir" -name SDL_config.h -path '*include*' | sort | head -n 1)
    [[ -n $header ]] || pkg_die "no SDL_config.h in $dir"
    echo "$header"
}

# SDL2 for the browser: static, no threads (they would need SharedArrayBuffer and
# cross-origin isolation from the web server), no tests.
sdl2_options=(
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
    -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON
)

# Full configure; writes the answers of its checks and the hash of its SDL_config.h.
record_answers() {
    local dir="$work/build/sdl2" t0=$SECONDS header out
    pkg_say "configuring SDL2 without recorded answers (several minutes)"
    deps_configure sdl2 "$work/$sdl2_src" "$dir" "${sdl2_options[@]}"
    header=$(sdl_config_header "$dir")
    out="$work/sdl2-configure.cmake"
    {
        echo "# Answers of SDL2 $sdl_version's configure checks under emscripten $em_version, recorded"
        echo "# by tools/web/build-deps.sh --record and loaded with cmake -C. A full configure gave"
        echo "# SDL_config.h sha256: $(sha256sum <"$header" | cut -d' ' -f1)"
        # Check results are INTERNAL cache entries holding 1 or nothing.
        sed -n -E 's/^([A-Za-z][A-Za-z0-9_]*):INTERNAL=(1|)$/\1 \2/p' "$dir/CMakeCache.txt" |
            grep -Ev '^(CMAKE_|_)' | sort |
            while read -r name value; do
                echo "set($name \"$value\" CACHE INTERNAL \"\")"
            done
    } >"$out"
    pkg_say "  full configure took $((SECONDS - t0)) s; $(grep -c '^set' "$out") answers"
    cp "$out" "$answers"
    pkg_say "wrote $answers: commit it"
}

# Configures SDL2 with the recorded answers and checks the header they give.
configure_with_answers() {
    local dir=$1 header want got
    deps_configure sdl2 "$work/$sdl2_src" "$dir" -C "$answers" "${sdl2_options[@]}"
    header=$(sdl_config_header "$dir")
    want=$(sed -n 's/^# SDL_config.h sha256: //p' "$answers")
    got=$(sha256sum <"$header" | cut -d' ' -f1)
    [[ $want == "$got" ]] ||
        pkg_die "the recorded answers in $answers give another SDL_config.h than a full configure ($header); run tools/web/build-deps.sh --record"
}

# SDL2 configured with the recorded answers (or recording them first), then built.
deps_sdl2() {
    local src=$1
    grep -q "^${sdl2_src}_$sdl_version" "$work/versions.txt" ||
        pkg_die "fetched $(grep "^${sdl2_src}_" "$work/versions.txt"), expected SDL $sdl_version"
    if [[ $record -eq 1 ]]; then
        record_answers
        # The check of the new answers: a second configure with them must give the same header.
        configure_with_answers "$work/build/sdl2-check"
        rm -rf "$work/build/sdl2-check"
    else
        pkg_say "configuring SDL2 with $(basename "$answers")"
        configure_with_answers "$work/build/sdl2"
    fi
    deps_cmake sdl2 "$src"
}

[[ $record -eq 1 ]] || deps_reuse
deps_begin
# The page's pictures are PNG and BMP: SDL2_image's other formats, which it builds by
# default, would only grow the wasm every first visit downloads.
deps_sdl_stack --without-ttf -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_PNG_SAVE=OFF \
    -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

# Emscripten's runtime (JS glue, libc, libc++) is inside every build.
lic="$prefix/share/licenses"
mkdir -p "$lic/emscripten"
cp /usr/share/doc/emscripten/copyright "$lic/emscripten/debian-copyright"
if [[ -f /usr/share/emscripten/LICENSE ]]; then
    cp /usr/share/emscripten/LICENSE "$lic/emscripten/LICENSE"
fi
echo "emscripten $em_version" >>"$work/versions.txt"
cp "$work/versions.txt" "$prefix/share/kelmo-deps-versions.txt"

deps_check_installed lib/libSDL2.a lib/libSDL2_image.a \
    lib/cmake/SDL2/SDL2Config.cmake lib/cmake/SDL2_image/SDL2_imageConfig.cmake

deps_finish
