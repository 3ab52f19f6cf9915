# A private prefix of libraries built from Debian's own sources, cached under
# ~/.cache/kelmo/ and keyed by the hash of the recipe: for the Windows, web and fuzzing
# builds. Source it from bash after tools/lib/packages.sh; it defines functions and, through
# deps_setup, the variables the calling script builds with:
#   prefix  where the libraries go        work  sources, build trees and logs
#   jobs    parallel build jobs           stamp the file that marks a finished prefix
#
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
