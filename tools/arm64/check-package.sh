#!/usr/bin/env bash
# Checks the arm64 Debian package on this (amd64) machine: its files are those of the amd64
# package, its program is an arm64 one, its dependencies were computed, lintian finds no
# error; then installs it through multiarch, starts the installed game under qemu on its own
# Xvfb (tools/arm64/smoke-test.sh), purges it and checks that none of its files is left.
#
#   tools/arm64/check-package.sh PACKAGE      (BUILD_DIR/kelmo_<version>_arm64.deb)
#
# Run it as root on a machine where kelmo is not installed (CI does), after
# tools/arm64/build.sh, which installed the arm64 libraries the package depends on.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
package=$(realpath -m "${1:?usage: check-package.sh PACKAGE}")
[[ -f $package ]] || { echo "no package $package: run tools/arm64/build.sh first" >&2; exit 2; }
# shellcheck source=SCRIPTDIR/../lib/deb.sh
. "$repo/tools/lib/deb.sh"
deb_check_can_install

"$repo/tools/install-deps.sh" only lintian file dpkg-dev qemu-user xvfb xauth xdotool imagemagick x11-utils >&2

work=$(mktemp -d "${TMPDIR:-/tmp}/kelmo-arm64-package.XXXXXX")
installed=
# Through apt, which waits while another install holds dpkg's lock.
purge() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -qq kelmo:arm64; }
# A failed check leaves nothing installed behind it.
cleanup() {
    if [[ -n $installed ]]; then purge >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# ------------------------------------------------------------------ the package
version=$(sed -n 's/^project(kelmo VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
echo "package: $package ($(stat -c %s "$package") bytes)"
check "package named kelmo_${version}_arm64.deb" test "$(basename "$package")" = "kelmo_${version}_arm64.deb"
check "package is for arm64" test "$(dpkg-deb -f "$package" Architecture)" = arm64
depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
# dpkg-shlibdeps writes the lowest versions the program's symbols need: a hand-written list
# would not have them.
check "dependencies computed (SDL2 libraries with their versions among them)" \
    grep -Eq 'libsdl2-2\.0-0 \(>= [^)]+\).*libsdl2-image-2\.0-0 \(>= [^)]+\).*libsdl2-ttf-2\.0-0 \(>= ' <<<"$depends"
dpkg-deb -x "$package" "$work/root"
mapfile -t missing < <(deb_missing "$work/root")
check "package holds the amd64 package's files (missing: ${missing[*]:-none})" test ${#missing[@]} -eq 0
extra=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $6 }' | grep -vxF -f <(deb_files) || true)
check "package holds nothing else (more: ${extra:-none})" test -z "$extra"
program_type=$(file -b "$work/root/usr/lib/games/kelmo/kelmo")
echo "file: $program_type"
check "program is an arm64 one (file says ARM aarch64)" grep -q 'ARM aarch64' <<<"$program_type"
check "program stripped" grep -q ', stripped' <<<"$program_type"
deb_lintian "$package"

# ------------------------------------------------------------------ installed beside amd64
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "$package" >/dev/null
installed=yes
check "kelmo:arm64 installed" grep -q 'install ok installed' <<<"$(dpkg-query -W -f='${Status}' kelmo:arm64)"
dpkg -L kelmo:arm64 >"$work/installed-files"
mapfile -t misplaced < <(deb_files | sed 's/^\.//' | grep -vxF -f "$work/installed-files" || true)
mapfile -t absent < <(deb_missing /)
check "its files are where the amd64 package puts them (elsewhere: ${misplaced[*]:-none}; absent: ${absent[*]:-none})" \
    test $((${#misplaced[@]} + ${#absent[@]})) -eq 0
check "kelmo-replay is an arm64 program that verifies a replay under qemu" \
    qemu-aarch64 /usr/games/kelmo-replay --verify "$repo/tests/replay/clears.kelr"

# The launcher changes to the data folder and starts the program. Without binfmt_misc an
# arm64 program cannot be started by name: start it as the launcher would, through qemu.
launch_folder=$(sed -n "s/^cd '\(.*\)' || exit 1\$/\1/p" /usr/games/kelmo)
launch_program=$(sed -n "s/^exec '\([^']*\)'.*/\1/p" /usr/games/kelmo)
check "launcher names the data folder and the program" test -n "$launch_folder" -a -n "$launch_program"
if [[ -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]]; then
    echo "binfmt_misc runs arm64 programs here; the check still starts it through qemu-aarch64"
else
    echo "binfmt_misc is not set up for arm64 here: starting the installed program as /usr/games/kelmo does, through qemu-aarch64"
fi
mkdir -m 700 "$work/elsewhere"
check "the installed game shows its title under qemu; Z starts it, Esc exits 0" \
    bash -c 'cd "$1" && "$2" "$3" "$4" "$5"' _ "$work/elsewhere" "$here/smoke-test.sh" \
    "$launch_program" "$launch_folder" "$(dirname "$package")/installed-shots"

# ------------------------------------------------------------------ removed
purge >/dev/null
installed=
check "package purged" bash -c '! dpkg-query -W kelmo:arm64 >/dev/null 2>&1'
mapfile -t left < <(deb_left "$work/installed-files")
check "nothing of the package is left (left: ${left[*]:-none})" test ${#left[@]} -eq 0

echo "arm64 package: $passes passed, $failures failed"
[[ $failures -eq 0 ]]
