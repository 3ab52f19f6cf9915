#!/usr/bin/env bash
# Builds the Debian package kelmo_<version>_<arch>.deb from a fresh Release build.
#   packaging/build-deb.sh [--arch ARCH] [BUILD_DIR [CMAKE_ARG...]]   (default: build-deb/)
# ARCH is this machine's architecture (the default) or arm64, cross-built with
# tools/arm64/aarch64-linux-gnu.cmake. CMake arguments after the folder go to its configure
# step (tools/arm64/build.sh builds the tests in the same folder). Installs what is missing
# with apt-get (through sudo unless you are root). The last line it prints is the package's path.
# KELMO_JOBS: parallel build jobs (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tools/lib/build_facts.sh
. "$top/tools/lib/build_facts.sh"
# The same sources give the same package: CPack takes the ar members', gzip's and tar's
# times from SOURCE_DATE_EPOCH, and the files it packs get modes whatever the caller's umask.
SOURCE_DATE_EPOCH=$(kelmo_source_time)
export SOURCE_DATE_EPOCH
umask 022
arch=$(dpkg --print-architecture)
if [[ ${1:-} == --arch ]]; then
    arch=${2:?--arch needs an architecture}
    shift 2
fi
build=$(realpath -m "${1:-$top/build-deb}")
shift || true

# dpkg-shlibdeps (dpkg-dev) computes the package's dependencies; CPack finds the programs to
# give it with file.
cross=()
if [[ $arch == "$(dpkg --print-architecture)" ]]; then
    "$top/tools/install-deps.sh" run dpkg-dev file
elif [[ $arch == arm64 ]]; then
    "$top/tools/install-deps.sh" only cmake make dpkg-dev file
    "$top/tools/arm64/install-deps.sh"
    cross=(-DCMAKE_TOOLCHAIN_FILE="$top/tools/arm64/aarch64-linux-gnu.cmake")
    # Debian's flags for arm64, and dpkg-shlibdeps's view of the arm64 libraries.
    export DEB_HOST_ARCH=$arch
else
    echo "build-deb.sh: cannot build for $arch (this machine's architecture or arm64)" >&2
    exit 2
fi

# Debian's hardening flags, as a Debian build of the game would get them.
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
cd "$top"
# dpkg-buildflags maps only the current folder's path; the build folder's reaches the
# debug info, and through it the programs' build ids, unless it is mapped too.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cxxflags+=" -ffile-prefix-map=$top=. -ffile-prefix-map=$build=build"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# The program has its data folder compiled in, so the prefix is set here, not at install time.
cmake -S "$top" -B "$build" \
    -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DKELMO_DATA_DIR=/usr/share/games/kelmo \
    -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "${cross[@]}" "$@" >/dev/null
cmake --build "$build" -j"${KELMO_JOBS:-$(nproc)}"

rm -f "$build"/kelmo_*.deb
(cd "$build" && cpack -G DEB)
package=$(ls "$build"/kelmo_*.deb)
echo "$package"
