#!/usr/bin/env bash
# Builds Kelmo for web browsers and writes a folder that any static web server can serve.
#
#   tools/web/build.sh [BUILD_DIR]        (default: build-web)
#
# Installs what is missing (Debian's emscripten), builds the web libraries from Debian's
# sources (tools/web/build-deps.sh, cached in ~/.cache/kelmo/), builds the game with
# emscripten in BUILD_DIR/kelmo and writes the player's folder BUILD_DIR/site:
#   index.html                  the page (platform/web/): the canvas, the controls line
#   page.js, page.css           the page's script and styles (none are inline)
#   touch.js, touch.css         the touch controls and the phone layouts
#   fit.js                      how the picture fills the page, and the phone's view
#   replays_store.js            the games kept in the browser
#   replays_list.js             their list, and the line below the picture
#   replays.js, replays.css     the runs: a game played, a replay watched, files and links
#   sound.js                    the Sound button, the kept choice and the page's own sound player
#   sw.js, manifest.webmanifest the service worker (offline play) and the app manifest
#   kelmo-*.png                 the manifest's icons, drawn by tools/make_assets.py
#   kelmo.js, kelmo.wasm        the game
#   kelmo.data                  Bitmap/ (each picture as the smaller of itself and a PNG) and
#                               the text atlas, preloaded at the paths the game reads
#   LICENSES.txt, licenses/     every licence, emscripten's runtime included
# the same folder as BUILD_DIR/kelmo-<version>-web.zip for HTML5 game hosts, and
# BUILD_DIR/bench, the bare SDL2 page that bench/web.sh measures against.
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
# Files the build writes get the same modes whatever the caller's umask.
umask 022

pkg_who=web-build
# shellcheck source=../lib/packages.sh
. "$repo/tools/lib/packages.sh"
# shellcheck source=env.sh
. "$here/env.sh"
# shellcheck source=../lib/build_facts.sh
. "$repo/tools/lib/build_facts.sh"
# fontTools draws the text atlas from the font (tools/make_atlas.py).
# terser: kelmo.js's names made short (see below).
pkg_install emscripten cmake make gzip zip unzip python3 python3-fonttools terser

prefix=$(KELMO_WEB_BUILD="$build" "$here/build-deps.sh")

# A folder configured against other libraries (another cache, or one built again) keeps their
# paths in its CMake cache, and make does not see libraries linked by name (-lSDL2) change:
# it is configured afresh and every program linked again.
deps_seen="$build/kelmo/kelmo-deps-linked"
deps_now=$(echo "$prefix"; cat "$prefix/.kelmo-deps")
if [[ -f $build/kelmo/CMakeCache.txt && $(cat "$deps_seen" 2>/dev/null) != "$deps_now" ]]; then
    say "the libraries changed since $build/kelmo was configured: configuring it afresh"
    rm -f "$build/kelmo/CMakeCache.txt"
    while IFS= read -r -d '' wasm; do
        rm -f "$wasm" "${wasm%.wasm}.js"
    done < <(find "$build/kelmo" -name '*.wasm' -print0)
fi
say "building the game in $build/kelmo"
emcmake cmake -S "$repo" -B "$build/kelmo" \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-Oz -DNDEBUG" -DBUILD_TESTING=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DSDL2_image_DIR="$prefix/lib/cmake/SDL2_image" \
    -DKELMO_PYTHON=/usr/bin/python3 >"$build/configure.log" 2>&1 ||
    { tail -n 30 "$build/configure.log" >&2; die "configure failed (log: $build/configure.log)"; }
# The pipe fails when the build does (pipefail); only grep finding nothing is forgiven, so a
# build that fails without printing "error" still stops here.
if ! cmake --build "$build/kelmo" -j "$jobs" 2>&1 | tee "$build/build.log" |
    { grep -E 'warning|error' >&2 || true; }; then
    die "build failed (log: $build/build.log)"
fi
if grep -q 'warning:' "$build/build.log"; then
    die "the web build has warnings (log: $build/build.log)"
fi
echo "$deps_now" >"$deps_seen"

site="$build/site"
rm -rf "$site"
mkdir -p "$site/licenses"
page="$repo/platform/web"
# The page's scripts and styles are the ones index.html loads (it is their one list; its
# preloads of the game's files are not among them); the service worker keeps the same
# files for offline play.
mapfile -t page_files < <(sed -n 's/.*\(<script src\|<link rel="stylesheet" href\)="\([A-Za-z0-9_-]*\.\(js\|css\)\)?b=@KELMO_BUILD@".*/\2/p' "$page/index.html")
[[ ${#page_files[@]} -gt 0 ]] || die "index.html names no script or style"
for f in index.html "${page_files[@]}" sw.js manifest.webmanifest; do
    cp "$page/$f" "$site/"
done
sed -i "s/@KELMO_PAGE_FILES@/${page_files[*]}/" "$site/sw.js"
# The icons take some seconds to draw: only again when the drawing changed.
icons="$build/web-icons"
if [[ ! -f $icons/kelmo-maskable-512.png || $repo/tools/make_assets.py -nt $icons/kelmo-maskable-512.png ]]; then
    rm -rf "$icons"
    python3 "$repo/tools/make_assets.py" "$build/web-icons-assets" --web-icons "$icons.new" >/dev/null
    mv "$icons.new" "$icons"
    rm -rf "$build/web-icons-assets"
fi
cp "$icons"/kelmo-*.png "$site/"
for f in kelmo.js kelmo.wasm kelmo.data; do
    [[ -f $build/kelmo/$f ]] || die "missing after the build: $build/kelmo/$f"
    cp "$build/kelmo/$f" "$site/"
done
# Emscripten's file packager gives kelmo.data a random id in kelmo.js on every build (it keys
# a browser cache the page does not use); one made from kelmo.data's bytes keeps the same
# sources giving the same kelmo.js. It is put in before the minifier, which may rewrite how
# the id's key is quoted.
data_uuid=$(sha256sum "$site/kelmo.data" | sed -E 's/^(.{8})(.{4}).(.{3}).(.{3})(.{12}).*/\1-\2-4\3-8\4-\5/')
uuid_pattern='"package_uuid": *"[0-9a-f-]{36}"'
[[ $(grep -Eo "$uuid_pattern" "$site/kelmo.js" | wc -l) -eq 1 ]] ||
    die "kelmo.js does not hold one package_uuid as emscripten 3.1.6's file packager writes it"
sed -i -E "s/$uuid_pattern/\"package_uuid\":\"$data_uuid\"/" "$site/kelmo.js"
# Emscripten minifies its JavaScript's local names only with the Closure Compiler, which
# Debian's emscripten lacks: Debian's terser does it instead (a quarter of kelmo.js, which
# every first visit downloads). Only local names are mangled; the page and the game reach
# each other through Module's properties, which keep theirs.
terser "$site/kelmo.js" --compress --mangle -o "$build/kelmo.min.js" ||
    die "terser could not minify $build/kelmo/kelmo.js"
mv "$build/kelmo.min.js" "$site/kelmo.js"

# Licences: the game's, the font's, and those of everything linked in.
cp "$repo/LICENSE" "$site/licenses/kelmo.txt"
cp "$repo/fonts/LICENSE-unifont.txt" "$site/licenses/unifont.txt"
cp -r "$prefix/share/licenses/." "$site/licenses/"
cp "$prefix/share/kelmo-deps-versions.txt" "$site/licenses/versions.txt"
{
    echo "Kelmo for web browsers: the licences of everything in this folder."
    echo "kelmo.js and kelmo.wasm hold the game, emscripten's runtime (JavaScript glue, libc,"
    echo "libc++), SDL2 and SDL2_image (with stb_image); kelmo.data holds the game's images and"
    echo "the text atlas drawn from the Unifont subset (licenses/unifont.txt). Versions:"
    echo "licenses/versions.txt."
    while IFS= read -r f; do
        echo
        echo "======================================================================"
        echo "${f#"$site/"}"
        echo "======================================================================"
        cat "$f"
    done < <(find "$site/licenses" -type f ! -name versions.txt | sort)
} >"$site/LICENSES.txt"

# The build's id: the hash of every file in the folder. The page and the service worker
# carry it, and the page asks for its files with it (sw.js says why).
build_id=$(cd "$site" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -c1-16)
sed -i "s/@KELMO_BUILD@/$build_id/g" "$site/index.html" "$site/sw.js"
stamps=$(grep -rlE --exclude=kelmo.wasm --exclude=kelmo.data '@KELMO_(BUILD|PAGE_FILES)@' "$site" || true)
[[ -z $stamps ]] || die "build placeholders left in: $stamps"

# The zip for game hosts: index.html at its root, relative paths only, the licences.
# The same sources give the same zip: the sources' time on every file, modes that do not
# follow the checkout's umask, and zip's local times read in UTC.
zip_file="$build/kelmo-$(kelmo_release_version)-web.zip"
stamp=$(kelmo_source_time)
stage="$build/zip-stage"
rm -rf "$stage" "$zip_file"
cp -r "$site" "$stage"
chmod -R u=rwX,go=rX "$stage"
find "$stage" -exec touch -h -d "@$stamp" {} +
(cd "$stage" && find . -type f -printf '%P\n' | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$zip_file")
rm -rf "$stage"
# Within what game hosts take (README: Play it in a browser).
zip_names=$(unzip -Z1 "$zip_file")
grep -qx index.html <<<"$zip_names" || die "no index.html at the root of $zip_file"
[[ $(wc -l <<<"$zip_names") -le 1000 ]] || die "$zip_file holds more than 1,000 files"
[[ -z $(tr 'A-Z' 'a-z' <<<"$zip_names" | sort | uniq -d) ]] || die "$zip_file has names that differ only in case"
[[ -z $(find "$site" -type f -size +200M) ]] || die "a file in $site is over 200 MB"

bench="$build/bench"
rm -rf "$bench"
mkdir -p "$bench"
cp "$build/kelmo/kelmo_web_bare.js" "$build/kelmo/kelmo_web_bare.wasm" "$build/kelmo/kelmo_web_bare.data" "$bench/"
for f in index.html "${page_files[@]}"; do
    cp "$site/$f" "$bench/"
done
# The same page around the bare program, without the service worker: it would keep the
# game's files for the bench page's origin.
sed -i -e 's/kelmo\.js/kelmo_web_bare.js/g' -e "s/'serviceWorker' in navigator/false/" "$bench/page.js"
sed -i -E 's/"kelmo\.(js|wasm|data)\?b=/"kelmo_web_bare.\1?b=/' "$bench/index.html"
grep -q "'kelmo_web_bare.js?b='" "$bench/page.js" && ! grep -q "'serviceWorker' in navigator" "$bench/page.js" ||
    die "page.js changed: the bench page cannot start the bare program in it (see the sed above)"

say "wrote $site (build $build_id) and $zip_file:"
while IFS= read -r f; do
    printf '  %-24s %9d bytes, %8d gzipped\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9 -c "$site/$f" | wc -c)" >&2
done < <(cd "$site" && find . -maxdepth 1 -type f -printf '%P\n' | LC_ALL=C sort)
printf '  %-24s %9d bytes, %d files\n' "${zip_file##*/}" "$(stat -c %s "$zip_file")" "$(unzip -Z1 "$zip_file" | wc -l)" >&2
echo "$site"
