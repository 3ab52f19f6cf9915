# A private prefix of libraries built from Debian's own sources, cached under
# ~/.cache/kelmo/ and keyed by the hash of the recipe: for the Windows, web and fuzzing
# builds. Source it from bash after tools/lib/packages.sh; it defines functions and, through
# deps_setup, the variables the calling script builds with:
#   prefix  where the libraries go        work  sources, build trees and logs
#   jobs    parallel build jobs           stamp the file that marks a finished prefix
#
#   deps_key FILE...                     the recipe's key: the hash of the files (the calling
#                                        script and what it reads) and of this library, so
#                                        that a change to either builds afresh
#   deps_setup KIND HASH DEFAULT_BUILD   KIND is win, web or fuzz: the prefix is
#                                        $KELMO_<KIND>_PREFIX or ~/.cache/kelmo/KIND-deps-HASH,
#                                        the work folder $KELMO_<KIND>_BUILD/deps-src or
#                                        DEFAULT_BUILD/deps-src; KELMO_JOBS sets the jobs (2)
#   deps_reuse                           waits while another build holds the prefix, then
#                                        prints the prefix and ends the script when it holds
#                                        a finished build of this recipe
#   deps_begin                           empties the prefix (refusing one that is not ours)
#                                        and the work folder
#   deps_fetch PKG...                    Debian's sources of the packages into $work/PKG
#   deps_run_logged NAME COMMAND...      the command's output into $work/logs/NAME.log; on a
#                                        failure, its end is shown and the script ends
#   deps_cmake NAME SOURCE [ARG...]      configures (the script's own deps_configure NAME
#                                        SOURCE BUILD_DIR ARG... does that, unless the build
#                                        folder is configured already), builds and installs
#                                        one CMake project; $deps_install_options go to the
#                                        install
#   deps_finish                          marks the prefix finished, removes the prefixes of
#                                        older recipes, prints the prefix
#
# The Windows and web builds link the same stack, built the same way (see deps_sdl_stack):
#   deps_sdl_stack [--without-ttf] IMAGE_OPTION...
#                                        fetches and builds FreeType, SDL2, SDL2_image and
#                                        SDL2_ttf (SDL2 and SDL2_image alone with
#                                        --without-ttf), and copies their licences
#   deps_check_installed FILE...         ends the script unless each file (under the prefix)
#                                        is there

deps_lib=${BASH_SOURCE[0]}

deps_key() {
    cat "$@" "$deps_lib" | sha256sum | cut -c1-16
}

deps_setup() {
    local upper=${1^^}
    local prefix_variable=KELMO_${upper}_PREFIX build_variable=KELMO_${upper}_BUILD
    deps_kind=$1
    deps_hash=$2
    deps_given_prefix=${!prefix_variable:-}
    deps_cache=${HOME:?HOME is not set}/.cache/kelmo
    prefix=${deps_given_prefix:-$deps_cache/$1-deps-$2}
    work=${!build_variable:-$3}/deps-src
    jobs=${KELMO_JOBS:-2}
    stamp=$prefix/.kelmo-deps
    deps_install_options=()
    [[ $jobs =~ ^[1-9][0-9]*$ ]] || pkg_die "KELMO_JOBS must be a positive number, not '$jobs'"
}

# Two builds that want the same prefix (two build folders, CI beside a developer) take turns:
# the second waits, then reuses what the first finished instead of wiping it half-built. The
# lock lasts until the calling script ends.
deps_lock() {
    [[ -n ${deps_lock_fd:-} ]] && return 0
    mkdir -p "$(dirname "$prefix")" || pkg_die "cannot make $(dirname "$prefix")"
    exec {deps_lock_fd}>>"$prefix.lock" || pkg_die "cannot open $prefix.lock"
    if ! flock -n "$deps_lock_fd"; then
        pkg_say "waiting for another build of $prefix"
        flock "$deps_lock_fd" || pkg_die "cannot lock $prefix.lock"
    fi
}

deps_reuse() {
    deps_lock
    if [[ -f $stamp ]] && [[ $(head -n 1 "$stamp") == "$deps_hash" ]]; then
        pkg_say "reusing $prefix"
        echo "$prefix"
        exit 0
    fi
}

deps_begin() {
    # A prefix given from outside is only wiped when it is ours (finished or not) or empty.
    if [[ -d $prefix ]] && [[ -n $(ls -A "$prefix") ]] &&
        [[ ! -f $stamp ]] && [[ ! -f $stamp.partial ]]; then
        pkg_die "$prefix exists, is not empty and was not made by this script; pick another KELMO_${deps_kind^^}_PREFIX"
    fi
    deps_lock
    deps_started=$SECONDS
    pkg_say "building into $prefix (work folder $work)"
    rm -rf "$prefix" "$work"
    mkdir -p "$prefix" "$work/logs" "$work/build"
    touch "$stamp.partial"
}

deps_fetch() {
    local pkg
    for pkg in "$@"; do
        pkg_fetch_source "$pkg" "$work" "$work/logs" >>"$work/versions.txt"
    done
}

deps_run_logged() {
    local name=$1 log="$work/logs/$1.log"
    shift
    if ! "$@" >>"$log" 2>&1; then
        tail -n 40 "$log" >&2
        pkg_die "$name failed: $* (full log: $log)"
    fi
}

deps_cmake() {
    local name=$1 src=$2 started=$SECONDS
    shift 2
    pkg_say "building $name"
    [[ -f $work/build/$name/CMakeCache.txt ]] || deps_configure "$name" "$src" "$work/build/$name" "$@"
    deps_run_logged "$name" cmake --build "$work/build/$name" -j "$jobs"
    deps_run_logged "$name" cmake --install "$work/build/$name" "${deps_install_options[@]}"
    pkg_say "  $name took $((SECONDS - started)) s"
}

deps_finish() {
    # Written last: a prefix without it is a build that did not finish.
    { echo "$deps_hash"; cat "$work/versions.txt"; } >"$stamp"
    rm -f "$stamp.partial"
    # Builds from older recipes are never used again, unless another build (of another
    # checkout) is using one right now.
    local old
    if [[ -z $deps_given_prefix ]]; then
        for old in "$deps_cache/$deps_kind"-deps-*; do
            [[ -d $old ]] || continue
            if [[ $old != "$prefix" ]] && [[ -f $old/.kelmo-deps || -f $old/.kelmo-deps.partial ]] &&
                flock -n "$old.lock" true; then
                rm -rf "$old" "$old.lock"
            fi
        done
    fi
    pkg_say "done in $((SECONDS - deps_started)) s"
    echo "$prefix"
}

# deps_image_config_for_stb SOURCE: under the stb backend PNG needs no libpng, yet
# SDL2_image's installed config still asks find_dependency(PNG) (and JPEG): skip those when
# stb does the decoding.
deps_image_config_for_stb() {
    local config=$1/SDL2_imageConfig.cmake.in
    sed -i -E 's/^if\(SDL2IMAGE_(JPG|PNG) AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_\1 AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
        "$config"
    grep -q '^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB' "$config" ||
        pkg_die "could not patch $config: has the SDL2_image source changed?"
}

# The SDL stack of the Windows and web builds, from Debian's sources, in build order:
#   FreeType    static, inside SDL2_ttf only, with none of its optional libraries (zlib,
#               bzip2, libpng, HarfBuzz, Brotli), which neither target has
#   SDL2        by the calling script's deps_sdl2, which knows its target's options
#   SDL2_image  PNG through its built-in stb_image, no other format library; the calling
#               script's IMAGE_OPTIONs are added
#   SDL2_ttf    over that FreeType, without HarfBuzz
# then the licences for whoever ships the game, in $prefix/share/licenses: upstream's texts
# and Debian's record of every file's copyright (stb_image, miniz and qoi inside SDL2_image;
# FreeType inside SDL2_ttf). The calling script adds its toolchain's runtime licence and
# writes $work/versions.txt (with its toolchain's version, if it has one to add) to
# $prefix/share/kelmo-deps-versions.txt before deps_finish.
deps_freetype_src=freetype
deps_sdl2_src=libsdl2
deps_image_src=libsdl2-image
deps_ttf_src=libsdl2-ttf

deps_sdl_stack() {
    local pkg lic="$prefix/share/licenses" packages=("$deps_sdl2_src" "$deps_image_src")
    local ttf=1
    if [[ ${1:-} == --without-ttf ]]; then
        ttf=0
        shift
    else
        packages=("$deps_freetype_src" "${packages[@]}" "$deps_ttf_src")
    fi
    deps_fetch "${packages[@]}"
    if [[ $ttf -eq 1 ]]; then
        deps_cmake freetype "$work/$deps_freetype_src" \
            -DBUILD_SHARED_LIBS=OFF \
            -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
            -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
    fi
    deps_sdl2 "$work/$deps_sdl2_src"
    deps_image_config_for_stb "$work/$deps_image_src"
    deps_cmake sdl2_image "$work/$deps_image_src" \
        -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_BACKEND_STB=ON \
        -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
        -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF "$@"
    if [[ $ttf -eq 1 ]]; then
        deps_cmake sdl2_ttf "$work/$deps_ttf_src" \
            -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
        mkdir -p "$lic/freetype"
        cp "$work/$deps_freetype_src/LICENSE.TXT" "$work/$deps_freetype_src/docs/FTL.TXT" "$lic/freetype/"
    fi
    for pkg in "${packages[@]}"; do
        mkdir -p "$lic/$pkg"
        cp "$work/$pkg/debian/copyright" "$lic/$pkg/debian-copyright"
    done
}

deps_check_installed() {
    local f
    for f in "$@"; do
        [[ -f $prefix/$f ]] || pkg_die "missing after install: $prefix/$f"
    done
}
