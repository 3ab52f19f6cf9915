#!/usr/bin/env bash
# Makes (or reuses) one Debian root of the portable builds, from Debian's archive with
# debootstrap, cached under ~/.cache/kelmo/ and keyed by the hash of this recipe
# (tools/lib/deps.sh). Prints the root's path on stdout, and nothing else.
#
#   tools/portable/make-root.sh KIND BUILD_DIR
#
# KIND is one of
#   build          Debian 11 with the compilers (native and for arm64), the headers of what
#                  SDL loads at run time, and CMake 3.25 in /opt/cmake, built from Debian 12's
#                  source (fetched here on the host: apt-get source inside would fetch
#                  Debian 11's 3.18, too old for the tree and for SDL2_ttf's install step)
#   arm64          Debian 11 for arm64, first stage only (this machine cannot run its second
#                  stage without binfmt_misc), with every package unpacked: the headers and
#                  libraries the arm64 SDL is built against, and the root qemu-aarch64 -L runs
#                  the arm64 programs in. /usr is merged, since qemu takes a file the root
#                  lacks from the host, and a half-merged root sends it to the host's libraries
#   test-bullseye  Debian 11 minbase with only the X11 client libraries SDL loads: the
#   test-trixie    oldest and the newest systems the portable folder is tried on (Debian 13)
# BUILD_DIR/roots/KIND holds the downloaded sources and the logs.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
script="$here/$(basename "${BASH_SOURCE[0]}")"
kind=${1:?usage: make-root.sh build|arm64|test-bullseye|test-trixie BUILD_DIR}
build=$(realpath -m "${2:?usage: make-root.sh KIND BUILD_DIR}")

pkg_who="make-root $kind"
# shellcheck source=../lib/packages.sh
. "$repo/tools/lib/packages.sh"
# shellcheck source=../lib/deps.sh
. "$repo/tools/lib/deps.sh"
# shellcheck source=lib.sh
. "$here/lib.sh"
umask 022

# Debian's archive, for every root; Debian 11's point release only: the arm64 files of its
# security suite are not on the mirror.
mirror=${KELMO_DEBIAN_MIRROR:-http://deb.debian.org/debian}

# The X11 client libraries SDL's X11 driver loads, the same names in Debian 11 and 13.
x11_clients=libx11-6,libxext6,libxcursor1,libxi6,libxrandr2,libxss1,libxfixes3,libxkbcommon0

# Headers of everything SDL may load at run time: X11, Wayland, KMS/DRM with GBM and EGL,
# GLES2, ALSA, PulseAudio, udev (pads coming and going), D-Bus. Debian 11's PipeWire is too
# old for SDL's and it has no libdecor, so those are left out.
sdl_headers=libx11-dev,libxext-dev,libxrandr-dev,libxcursor-dev,libxfixes-dev,libxi-dev,libxss-dev
sdl_headers+=,libxkbcommon-dev,libwayland-dev,wayland-protocols,libdrm-dev,libgbm-dev,libegl-dev
sdl_headers+=,libgles-dev,libgl-dev,libasound2-dev,libpulse-dev,libudev-dev,libdbus-1-dev

case $kind in
build)
    suite=bullseye arch=amd64 variant=minbase
    include=build-essential,pkg-config,cmake,gcc-aarch64-linux-gnu,g++-aarch64-linux-gnu,binutils-aarch64-linux-gnu,dpkg-dev,$sdl_headers
    ;;
arm64)
    suite=bullseye arch=arm64 variant=minbase
    include=libc6-dev,$sdl_headers
    ;;
test-bullseye) suite=bullseye arch=amd64 variant=minbase include=$x11_clients ;;
test-trixie) suite=trixie arch=amd64 variant=minbase include=$x11_clients ;;
*) pkg_die "no root of kind '$kind' (build, arm64, test-bullseye, test-trixie)" ;;
esac

# Keyed by this script alone: what lib.sh gives (mounts, the chroot's environment) does not
# change what a root holds.
deps_setup "portable_root_${kind//-/_}" "$(deps_key "$script")" "$build/roots/$kind"
trap portable_unmount_all EXIT

pkg_install debootstrap debian-archive-keyring dpkg-dev xz-utils
deps_reuse
portable_refuse_mounted "$prefix"
deps_begin
echo "debootstrap $suite $arch $variant" >"$work/versions.txt"

options=(--variant="$variant" --arch="$arch" --merged-usr --include="$include"
    --keyring=/usr/share/keyrings/debian-archive-keyring.gpg)
if [[ $kind == arm64 ]]; then
    pkg_say "debootstrap --foreign $suite for $arch"
    deps_run_logged debootstrap debootstrap --foreign "${options[@]}" "$suite" "$prefix" "$mirror"
    # The first stage unpacks only the base system; the rest waits in the package cache
    # for a second stage that cannot run here. Unpacking is all qemu and the compiler need.
    # tar keeps the merged /usr's links (dpkg-deb -x would replace /lib with a folder).
    for deb in "$prefix"/var/cache/apt/archives/*.deb; do
        dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$prefix" --keep-directory-symlink ||
            pkg_die "cannot unpack $deb"
        basename "$deb" .deb >>"$work/versions.txt"
    done
    for dir in bin sbin lib; do
        [[ -L $prefix/$dir ]] || pkg_die "$prefix/$dir is not a link into usr/: the root is not merged"
    done
    # The -dev packages' links to the libraries are absolute (/lib/...): the compiler and
    # pkg-config see the root at another place, so point them inside it.
    find "$prefix/usr/lib/aarch64-linux-gnu" -maxdepth 1 -type l -lname '/*' | while read -r link; do
        ln -sfn "$(realpath --relative-to="$(dirname "$link")" -m "$prefix$(readlink "$link")")" "$link"
    done
    rm -f "$prefix"/var/cache/apt/archives/*.deb
else
    pkg_say "debootstrap $suite for $arch"
    deps_run_logged debootstrap debootstrap "${options[@]}" "$suite" "$prefix" "$mirror"
    # shellcheck disable=SC2016 # dpkg-query's own fields
    portable_in "$prefix" dpkg-query -W -f='${Package}_${Version}\n' >>"$work/versions.txt"
    portable_in "$prefix" apt-get clean
fi

# Where the scripts mount the sources, the build folders and the libraries.
mkdir -p "$prefix/src" "$prefix/build" "$prefix/opt/kelmo-deps" "$prefix/opt/arm64-root" \
    "$prefix/opt/kelmo" "$prefix/run/kelmo-test" "$prefix/tmp/.X11-unix"
chmod 1777 "$prefix/tmp/.X11-unix"

if [[ $kind == build ]]; then
    started=$SECONDS
    deps_fetch cmake
    pkg_say "building CMake from $(tail -n 1 "$work/versions.txt") inside the root"
    portable_bind "$work" "$prefix/build"
    # Debian 11's own CMake (3.18) configures the newer one, which saves CMake's bootstrap
    # stage, and then goes: one CMake in the root. Bundled third-party libraries, no OpenSSL
    # (nothing here downloads), no dialogs.
    deps_run_logged cmake portable_in "$prefix" sh -c "/usr/bin/cmake -S /build/cmake -B /build/cmake-build \
        -DCMAKE_INSTALL_PREFIX=/opt/cmake -DCMAKE_BUILD_TYPE=Release -DCMAKE_USE_OPENSSL=OFF \
        -DBUILD_CursesDialog=OFF -DBUILD_QtDialog=OFF -DBUILD_TESTING=OFF &&
        make -C /build/cmake-build -j$jobs && make -C /build/cmake-build install"
    deps_run_logged cmake portable_in "$prefix" dpkg --purge cmake cmake-data
    portable_unmount_all
    portable_in "$prefix" /opt/cmake/bin/cmake --version | head -n 1 | tee -a "$work/versions.txt" >&2
    pkg_say "  CMake took $((SECONDS - started)) s"
fi

cp "$work/versions.txt" "$prefix/kelmo-root-versions.txt"
portable_refuse_mounted "$prefix"
for old in "$deps_cache/$deps_kind"-deps-*; do
    [[ -d $old && $old != "$prefix" ]] && portable_refuse_mounted "$old"
done
deps_finish
