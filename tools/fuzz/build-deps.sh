#!/usr/bin/env bash
# Builds the image decoders the fuzz targets reach, from Debian's own sources, with
# libFuzzer's coverage instrumentation and the sanitizers (clang, -fsanitize=fuzzer-no-link,
# address, undefined), so coverage goes inside them:
#   - zlib and libpng, under SDL2_image's libpng backend, as the Linux build ships it;
#   - SDL2_image's stb backend, as the Windows and web builds ship it;
#   - SDL2 itself, static and minimal (no video drivers, audio, input or render: only what
#     surfaces, SDL_RWops and SDL_LoadBMP_RW need).
#
# Prints the prefix on stdout, and nothing else; progress goes to stderr and each build's
# full output to a log in the work folder. Layout of the prefix:
#   libpng/  zlib, libpng, SDL2 and SDL2_image over libpng
#   stb/     SDL2_image over stb_image (its SDL2 is libpng/'s)
#
# The prefix is keyed by the hash of this script, so a changed recipe builds afresh and an
# unchanged one reuses the last build.
#
# Environment:
#   KELMO_FUZZ_PREFIX  where the libraries go (default ~/.cache/kelmo/fuzz-deps-<hash>)
#   KELMO_FUZZ_BUILD   build folder (default <repo>/build-fuzz); sources and build trees go
#                      in its deps-src/
#   KELMO_JOBS         parallel build jobs (default 2: the machines are shared)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
script="$here/$(basename "${BASH_SOURCE[0]}")"

host_packages=(clang libclang-rt-14-dev cmake make dpkg-dev xz-utils)

pkg_who=fuzz-deps
# shellcheck source=../lib/packages.sh
. "$repo/tools/lib/packages.sh"
# shellcheck source=../lib/deps.sh
. "$repo/tools/lib/deps.sh"
deps_setup fuzz "$(deps_key "$script")" "$repo/build-fuzz"

# Instrumented for coverage and checked by the sanitizers, as the targets are; optimised,
# so a minute of fuzzing gets through many inputs.
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"

# Each project installs into $into: libpng/ or stb/ of the prefix.
deps_configure() {
    local name=$1 src=$2 dir=$3
    shift 3
    deps_run_logged "$name" env CC=clang CXX=clang++ CFLAGS="$flags" CXXFLAGS="$flags" \
        cmake -S "$src" -B "$dir" \
        -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_INSTALL_PREFIX="$into" \
        -DCMAKE_PREFIX_PATH="$prefix/libpng" \
        -DBUILD_SHARED_LIBS=OFF \
        "$@"
}

pkg_install "${host_packages[@]}"

deps_reuse
deps_begin
deps_fetch zlib libpng1.6 libsdl2 libsdl2-image

# Debian's zlib source lacks files its CMake build lists: its own configure script it is.
pkg_say "building zlib"
(cd "$work/zlib" && deps_run_logged zlib env CC=clang CFLAGS="$flags" ./configure --static --prefix="$prefix/libpng" &&
    deps_run_logged zlib make -j "$jobs" libz.a && deps_run_logged zlib make install)

into=$prefix/libpng
deps_cmake libpng "$work/libpng1.6" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF \
    -DZLIB_ROOT="$prefix/libpng" -DZLIB_LIBRARY="$prefix/libpng/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/libpng/include"

deps_cmake sdl2 "$work/libsdl2" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL2_DISABLE_UNINSTALL=ON -DSDL_STATIC_PIC=ON \
    -DSDL_AUDIO=OFF -DSDL_VIDEO=OFF -DSDL_RENDER=OFF -DSDL_EVENTS=ON -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
    -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
    -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DSDL_LIBUDEV=OFF -DSDL_X11=OFF -DSDL_WAYLAND=OFF -DSDL_KMSDRM=OFF \
    -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_OFFSCREEN=OFF -DSDL_DUMMYVIDEO=OFF \
    -DSDL_ALSA=OFF -DSDL_PULSEAUDIO=OFF -DSDL_PIPEWIRE=OFF -DSDL_JACK=OFF -DSDL_SNDIO=OFF \
    -DSDL_OSS=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_LIBSAMPLERATE=OFF

image_options=(-DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_WIC=OFF
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF)
deps_cmake sdl2_image_libpng "$work/libsdl2-image" \
    -DSDL2IMAGE_BACKEND_STB=OFF -DPNG_PNG_INCLUDE_DIR="$prefix/libpng/include" \
    -DPNG_LIBRARY="$prefix/libpng/lib/libpng16.a" "${image_options[@]}"
into=$prefix/stb
deps_cmake sdl2_image_stb "$work/libsdl2-image" \
    -DSDL2IMAGE_BACKEND_STB=ON "${image_options[@]}"

for f in libpng/lib/libSDL2.a libpng/lib/libSDL2_image.a libpng/lib/libpng16.a libpng/lib/libz.a \
         stb/lib/libSDL2_image.a; do
    [[ -f $prefix/$f ]] || pkg_die "missing after install: $prefix/$f"
done

deps_finish
