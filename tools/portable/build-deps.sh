#!/usr/bin/env bash
# Builds the SDL stack the portable folder bundles, inside the Debian 11 build root, from
# Debian 12's sources (fetched on the host): SDL2, SDL2_image (PNG through its built-in stb
# loader) and SDL2_ttf over a static FreeType, the stack of the Windows and web builds
# (tools/lib/deps.sh, deps_sdl_stack), as shared libraries that find each other through
# $ORIGIN. Cached under ~/.cache/kelmo/ and keyed by the recipe's hash. Prints the prefix on
# stdout, and nothing else; progress on stderr, each build's output in a log.
#
#   tools/portable/build-deps.sh x86_64|aarch64 BUILD_DIR
#
# Inside the root the prefix is /opt/kelmo-deps and the work folder /build, whatever the
# folders outside: no outside path reaches the libraries.
#
# SDL keeps every video and audio driver it can load at run time: X11 and Wayland for the
# desktops, KMS/DRM with GLES2 for the handhelds (which have no X11), ALSA and PulseAudio.
# The video drivers each build has are printed, and those a target needs are checked.
#
# Environment: KELMO_JOBS (default 2), KELMO_PORTABLE_<ARCH>_PREFIX to build elsewhere.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
script="$here/$(basename "${BASH_SOURCE[0]}")"
arch=${1:?usage: build-deps.sh x86_64|aarch64 BUILD_DIR}
build=$(realpath -m "${2:?usage: build-deps.sh ARCH BUILD_DIR}")
toolchain=$here/aarch64-debian11.cmake

pkg_who="build-deps $arch"
# shellcheck source=../lib/packages.sh
. "$repo/tools/lib/packages.sh"
# shellcheck source=../lib/deps.sh
. "$repo/tools/lib/deps.sh"
# shellcheck source=lib.sh
. "$here/lib.sh"
portable_arch_ok "$arch" || pkg_die "no portable build for '$arch' (x86_64 or aarch64)"
umask 022

# lib.sh only mounts and names: what is built comes from these.
deps_setup "portable_$arch" "$(deps_key "$script" "$here/make-root.sh" "$toolchain")" "$build/$arch"
deps_install_options=(--strip)
trap portable_unmount_all EXIT

# The video drivers a build must have: the handhelds draw through KMS/DRM and GLES2.
needed_drivers=(SDL_VIDEO_DRIVER_X11 SDL_VIDEO_DRIVER_WAYLAND SDL_VIDEO_DRIVER_KMSDRM)
cross=()
if [[ $arch == aarch64 ]]; then
    needed_drivers+=(SDL_VIDEO_OPENGL_ES2 SDL_VIDEO_RENDER_OGL_ES2)
    cross=(-DCMAKE_TOOLCHAIN_FILE=/src/tools/portable/aarch64-debian11.cmake)
fi

# Prints the drivers of the SDL in the prefix.
show_drivers() {
    local config=$prefix/include/SDL2/SDL_config.h
    [[ -f $config ]] || pkg_die "no $config"
    pkg_say "SDL for $arch has: $(grep -oE '^#define SDL_(VIDEO_DRIVER|VIDEO_RENDER|VIDEO_OPENGL|AUDIO_DRIVER)_[A-Z0-9_]+ 1' "$config" |
        awk '{ sub(/^SDL_/, "", $2); printf "%s ", $2 }')"
    local driver
    for driver in "${needed_drivers[@]}"; do
        grep -q "^#define $driver 1" "$config" || pkg_die "SDL for $arch was built without $driver"
    done
}

portable_root build "$build"
build_root=$root
arm64_root=
[[ $arch == aarch64 ]] && { portable_root arm64 "$build"; arm64_root=$root; }

if [[ -f $stamp ]] && [[ $(head -n 1 "$stamp") == "$deps_hash" ]]; then
    show_drivers
fi
deps_reuse
deps_begin

portable_hold_root "$build_root"
portable_bind "$repo" "$build_root/src" ro
portable_bind "$prefix" "$build_root/opt/kelmo-deps"
portable_bind "$work" "$build_root/build"
[[ -n $arm64_root ]] && portable_bind "$arm64_root" "$build_root/opt/arm64-root" ro
portable_proc "$build_root"

# The library's steps call cmake with the host's paths; here it runs inside the root, where
# the work folder is /build and the prefix /opt/kelmo-deps.
cmake() {
    local args=() a
    for a; do
        a=${a//"$work"//build}
        args+=("${a//"$prefix"//opt/kelmo-deps}")
    done
    portable_in "$build_root" /opt/cmake/bin/cmake "${args[@]}"
}

deps_configure() {
    local name=$1 src=$2 dir=$3
    shift 3
    # shellcheck disable=SC2016 # $ORIGIN is for the dynamic loader
    deps_run_logged "$name" cmake -S "$src" -B "$dir" "${cross[@]}" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        -DCMAKE_INSTALL_RPATH='$ORIGIN' \
        "$@"
}

# SDL2 as a shared library, every back end loaded at run time (the *_SHARED defaults), so
# that it needs only glibc; PipeWire and libdecor are too old or missing in Debian 11.
deps_sdl2() {
    deps_cmake sdl2 "$1" \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL2_DISABLE_UNINSTALL=ON \
        -DSDL_RPATH=OFF -DSDL_X11=ON -DSDL_WAYLAND=ON -DSDL_WAYLAND_LIBDECOR=OFF -DSDL_KMSDRM=ON \
        -DSDL_OPENGL=ON -DSDL_OPENGLES=ON -DSDL_ALSA=ON -DSDL_PULSEAUDIO=ON -DSDL_PIPEWIRE=OFF \
        -DSDL_LIBSAMPLERATE=OFF -DSDL_SNDIO=OFF -DSDL_JACK=OFF
}

# shellcheck disable=SC2119 # no image options: the defaults suit Linux
deps_sdl_stack
{ portable_in "$build_root" gcc --version | head -n 1
  [[ $arch == aarch64 ]] && portable_in "$build_root" aarch64-linux-gnu-gcc --version | head -n 1
  cat "$build_root/kelmo-root-versions.txt"
  [[ -z $arm64_root ]] || cat "$arm64_root/kelmo-root-versions.txt"; } >>"$work/versions.txt"
cp "$work/versions.txt" "$prefix/share/kelmo-deps-versions.txt"
deps_check_installed lib/cmake/SDL2/SDL2Config.cmake lib/cmake/SDL2_image/SDL2_imageConfig.cmake \
    lib/cmake/SDL2_ttf/SDL2_ttfConfig.cmake
for lib in "${portable_bundled[@]}"; do
    deps_check_installed "lib/$lib"
done
show_drivers
portable_unmount_all
deps_finish
