#!/usr/bin/env bash
# Builds the Debian package kelmo_<version>_<arch>.deb from a fresh Release build.
#   packaging/build-deb.sh [BUILD_DIR]      (default: build-deb/ in the repository)
# Installs what is missing with apt-get (through sudo unless you are root). The last line it
# prints is the package's path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build-deb}")

# dpkg-shlibdeps (dpkg-dev) computes the package's dependencies; CPack finds the programs to
# give it with file.
"$top/tools/install-deps.sh" run dpkg-dev file

# Debian's hardening flags, as a Debian build of the game would get them.
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
cd "$top"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# The program has its data folder compiled in, so the prefix is set here, not at install time.
cmake -S "$top" -B "$build" \
    -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DKELMO_DATA_DIR=/usr/share/games/kelmo \
    -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$(nproc)"

rm -f "$build"/kelmo_*.deb
(cd "$build" && cpack -G DEB)
package=$(ls "$build"/kelmo_*.deb)
echo "$package"
