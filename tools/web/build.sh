#!/usr/bin/env bash
# Builds Kelmo for web browsers and writes a folder that any static web server can serve.
#
#   tools/web/build.sh [BUILD_DIR]        (default: build-web)
#
# Installs what is missing (Debian's emscripten), builds the web libraries from Debian's
# sources (tools/web/build-deps.sh, cached in ~/.cache/kelmo/), builds the game with
# emscripten in BUILD_DIR/kelmo and writes the player's folder BUILD_DIR/site:
#   index.html                  the page (platform/web/index.html): the canvas, the controls line
#   kelmo.js, kelmo.wasm        the game
#   kelmo.data                  Bitmap/ and the font, preloaded at the paths the game reads
#   LICENSES.txt, licenses/     every licence, emscripten's runtime included
# and BUILD_DIR/bench, the bare SDL2 page that tools/web/bench.sh measures against.
set -euo pipefail

say() { echo "web-build: $*" >&2; }
die() { echo "web-build: error: $*" >&2; exit 1; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
[[ $# -le 1 ]] || die "usage: tools/web/build.sh [BUILD_DIR]"
build=${1:-$repo/build-web}
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${KELMO_JOBS:-2}

pkg_who=web-build
# shellcheck source=../lib/packages.sh
. "$repo/tools/lib/packages.sh"
# shellcheck source=env.sh
. "$here/env.sh"
pkg_install emscripten cmake make gzip

prefix=$(KELMO_WEB_BUILD="$build" "$here/build-deps.sh")

say "building the game in $build/kelmo"
emcmake cmake -S "$repo" -B "$build/kelmo" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DSDL2_image_DIR="$prefix/lib/cmake/SDL2_image" \
    -DSDL2_ttf_DIR="$prefix/lib/cmake/SDL2_ttf" >"$build/configure.log" 2>&1 ||
    { tail -n 30 "$build/configure.log" >&2; die "configure failed (log: $build/configure.log)"; }
cmake --build "$build/kelmo" -j "$jobs" 2>&1 | tee "$build/build.log" | grep -E 'warning|error' >&2 || true
[[ ${PIPESTATUS[0]} -eq 0 ]] || die "build failed (log: $build/build.log)"
if grep -q 'warning:' "$build/build.log"; then
    die "the web build has warnings (log: $build/build.log)"
fi

site="$build/site"
rm -rf "$site"
mkdir -p "$site/licenses"
cp "$repo/platform/web/index.html" "$site/"
for f in kelmo.js kelmo.wasm kelmo.data; do
    [[ -f $build/kelmo/$f ]] || die "missing after the build: $build/kelmo/$f"
    cp "$build/kelmo/$f" "$site/"
done

# Licences: the game's, the font's, and those of everything linked in.
cp "$repo/LICENSE" "$site/licenses/kelmo.txt"
cp "$repo/fonts/LICENSE-unifont.txt" "$site/licenses/unifont.txt"
cp -r "$prefix/share/licenses/." "$site/licenses/"
cp "$prefix/share/kelmo-deps-versions.txt" "$site/licenses/versions.txt"
{
    echo "Kelmo for web browsers: the licences of everything in this folder."
    echo "kelmo.js and kelmo.wasm hold the game, emscripten's runtime (JavaScript glue, libc,"
    echo "libc++), SDL2, SDL2_image (with stb_image), SDL2_ttf and FreeType; kelmo.data holds the"
    echo "game's images and the Unifont subset. Versions: licenses/versions.txt."
    while IFS= read -r f; do
        echo
        echo "======================================================================"
        echo "${f#"$site/"}"
        echo "======================================================================"
        cat "$f"
    done < <(find "$site/licenses" -type f ! -name versions.txt | sort)
} >"$site/LICENSES.txt"

bench="$build/bench"
rm -rf "$bench"
mkdir -p "$bench"
cp "$build/kelmo/kelmo_web_bare.js" "$build/kelmo/kelmo_web_bare.wasm" "$build/kelmo/kelmo_web_bare.data" "$bench/"
sed 's/kelmo\.js/kelmo_web_bare.js/' "$repo/platform/web/index.html" >"$bench/index.html"

say "wrote $site:"
for f in kelmo.js kelmo.wasm kelmo.data; do
    printf '  %-11s %9d bytes, %8d gzipped\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9 -c "$site/$f" | wc -c)" >&2
done
echo "$site"
