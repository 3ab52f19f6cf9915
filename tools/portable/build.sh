#!/usr/bin/env bash
# Builds the portable Linux folder of Kelmo, for any distribution with glibc 2.30 or newer,
# and its tarball: BUILD_DIR/kelmo-<release version>-linux-<ARCH>.tar.gz, whose path is the
# last line on stdout (messages go to stderr).
#
#   tools/portable/build.sh x86_64|aarch64 BUILD_DIR
#
# The game and kelmo-replay are built inside a Debian 11 root (make-root.sh build), against
# the SDL stack built there (build-deps.sh), with libstdc++ and libgcc linked in; aarch64
# is cross-built there against an arm64 Debian 11 root. The folder:
#   kelmo          the start script: runs from any folder, passes its arguments on
#   kelmo.bin      the game, which finds lib/ through $ORIGIN
#   kelmo-replay   the replay checker
#   lib/           the bundled SDL libraries (portable_bundled in lib.sh)
#   Bitmap/ fonts/ licenses/ README.txt
# The same sources give the same bytes, in any folder, with any umask, time zone or number
# of cores: the build runs at fixed paths inside the root, every time is the sources' time
# (tools/lib/build_facts.sh) and the tarball is sorted with fixed owners and modes.
# BUILD_DIR/ARCH/versions.txt lists what it was built from.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
arch=${1:?usage: build.sh x86_64|aarch64 BUILD_DIR}
build=$(realpath -m "${2:?usage: build.sh ARCH BUILD_DIR}")

pkg_who="portable build $arch"
# shellcheck source=lib.sh
. "$here/lib.sh"
portable_arch_ok "$arch" || pkg_die "no portable build for '$arch' (x86_64 or aarch64)"
umask 022
export TZ=UTC LC_ALL=C
SOURCE_DATE_EPOCH=$(kelmo_source_time)
export SOURCE_DATE_EPOCH
version=$(kelmo_release_version)
name=kelmo-$version-linux-$arch
jobs=${KELMO_JOBS:-2}
t0=$SECONDS

mkdir -p "$build/$arch/game"
prefix=$("$here/build-deps.sh" "$arch" "$build")
portable_root build "$build"
build_root=$root
cross=() strip=strip objdump=objdump
pkg_install binutils binutils-aarch64-linux-gnu
if [[ $arch == aarch64 ]]; then
    portable_root arm64 "$build"
    arm64_root=$root
    cross=(-DCMAKE_TOOLCHAIN_FILE=/src/tools/portable/aarch64-debian11.cmake)
    strip=aarch64-linux-gnu-strip objdump=aarch64-linux-gnu-objdump
fi

portable_hold_root "$build_root"
trap portable_unmount_all EXIT
portable_bind "$repo" "$build_root/src" ro
portable_bind "$prefix" "$build_root/opt/kelmo-deps" ro
portable_bind "$build/$arch/game" "$build_root/build"
[[ $arch == aarch64 ]] && portable_bind "$arm64_root" "$build_root/opt/arm64-root" ro
portable_proc "$build_root"

# Debian 11's hardening flags; the C++ and GCC runtimes inside the programs.
# shellcheck disable=SC2016 # expanded inside the root
flags=$(portable_in "$build_root" env DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_HOST_ARCH="${arch/x86_64/amd64}" \
    sh -c 'echo "$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"; dpkg-buildflags --get LDFLAGS')
cxxflags=$(sed -n 1p <<<"$flags")
ldflags="$(sed -n 2p <<<"$flags") -static-libstdc++ -static-libgcc"
log=$build/$arch/game.log
pkg_say "building the game inside the Debian 11 root (log: $log)"
# shellcheck disable=SC2016 # $ORIGIN is for the dynamic loader
if ! portable_in "$build_root" sh -c '"$@" && cmake --build /build -j "'"$jobs"'" --target kelmo kelmo-replay' sh \
    cmake -S /src -B /build "${cross[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SKIP_BUILD_RPATH=OFF -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON -DCMAKE_INSTALL_RPATH='$ORIGIN/lib' \
    -DSDL2_DIR=/opt/kelmo-deps/lib/cmake/SDL2 -DSDL2_image_DIR=/opt/kelmo-deps/lib/cmake/SDL2_image \
    -DSDL2_ttf_DIR=/opt/kelmo-deps/lib/cmake/SDL2_ttf >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    pkg_die "the game's build failed (log: $log)"
fi
grep -q 'warning:' "$log" && { grep 'warning:' "$log" | head -n 20 >&2; pkg_die "the game's build has warnings"; }
# Stripped by the root's binutils, as everything else in the programs comes from the root.
replay_program=$(kelmo_replay_program /build)
portable_in "$build_root" sh -c "rm -rf /build/stripped && mkdir /build/stripped &&
    $strip -o /build/stripped/kelmo.bin /build/kelmo && $strip -o /build/stripped/kelmo-replay $replay_program" ||
    pkg_die "stripping the programs failed"
portable_unmount_all

# ------------------------------------------------------------------ the folder
folder=$build/$arch/$name
rm -rf "$folder"
mkdir -p "$folder/lib" "$folder/licenses"
game_build=$build/$arch/game
cp "$game_build/stripped/kelmo.bin" "$game_build/stripped/kelmo-replay" "$folder/"
for lib in "${portable_bundled[@]}"; do
    cp -L "$prefix/lib/$lib" "$folder/lib/$lib"
done
cp -r "$repo/Bitmap" "$repo/fonts" "$folder/"

# The installed launcher's steps, with the folder it lives in as the game's folder.
# shellcheck disable=SC2016 # written into the script as it is
sed -e 's|'"'"'@KELMO_LAUNCHER_DATA_PATH@'"'"'|"$(dirname "$(readlink -f "$0")")"|' \
    -e 's|'"'"'@KELMO_LAUNCHER_PROGRAM_PATH@'"'"'|./kelmo.bin|' \
    -e 's|^# The installed kelmo command\. |# The portable folder'"'"'s kelmo command, from any folder or through a link.\n# |' \
    "$repo/packaging/kelmo.sh.in" >"$folder/kelmo"
grep -q '@KELMO_' "$folder/kelmo" && pkg_die "packaging/kelmo.sh.in has changed: the start script still has a placeholder"
chmod 755 "$folder/kelmo"

licenses=$prefix/share/licenses
cp "$repo/LICENSE" "$folder/licenses/Kelmo.txt"
cp "$licenses/SDL2/LICENSE.txt" "$folder/licenses/SDL2.txt"
cp "$licenses/SDL2_image/LICENSE.txt" "$folder/licenses/SDL2_image.txt"
cp "$licenses/SDL2_ttf/LICENSE.txt" "$folder/licenses/SDL2_ttf.txt"
cp "$licenses/freetype/LICENSE.TXT" "$folder/licenses/FreeType.txt"
cp "$licenses/freetype/FTL.TXT" "$folder/licenses/FreeType-FTL.txt"
cp "$repo/fonts/LICENSE-unifont.txt" "$folder/licenses/GNU-Unifont.txt"
cp "$licenses/libsdl2/debian-copyright" "$folder/licenses/SDL2-all-files.txt"
cp "$licenses/libsdl2-image/debian-copyright" "$folder/licenses/SDL2_image-all-files.txt"
cp "$licenses/libsdl2-ttf/debian-copyright" "$folder/licenses/SDL2_ttf-all-files.txt"
cp "$licenses/freetype/debian-copyright" "$folder/licenses/FreeType-all-files.txt"
# libstdc++ and libgcc inside the programs: GCC's runtime library exception.
cp -L "$build_root/usr/share/doc/gcc-10-base/copyright" "$folder/licenses/GCC-runtime.txt"

bundled=$(printf '%s, ' "${portable_bundled[@]}")
sed "s|@VERSION@|$version|; s|@ARCH@|$arch|; s|@BUNDLED@|${bundled%, }|" "$here/README.txt.in" >"$folder/README.txt"

# Every library a program or a bundled library needs is bundled or part of glibc: the
# system provides X11, Wayland, GL and sound, which SDL loads when they are there.
while read -r file; do
    foreign=$(portable_foreign_needs "$objdump" "$file")
    [[ -z $foreign ]] || pkg_die "$(basename "$file") needs $foreign, neither bundled nor glibc's"
    pkg_say "$(basename "$file") needs GLIBC_$(portable_glibc_need "$objdump" "$file")"
done < <(portable_programs "$folder")

# What the folder was built from, for a release's build record: the Debian source packages of
# the libraries and CMake, the compilers, and every package of the roots.
cp "$prefix/share/kelmo-deps-versions.txt" "$build/$arch/versions.txt"

# ------------------------------------------------------------------ the tarball
tarball=$build/$name.tar.gz
find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
tar -C "$build/$arch" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode=u+rwX,go+rX,go-w --format=gnu -cf - "$name" | gzip -n -9 >"$tarball.tmp"
mv "$tarball.tmp" "$tarball"
pkg_say "done in $((SECONDS - t0)) s: $(du -h "$tarball" | cut -f1) $tarball"
echo "$tarball"
