#!/usr/bin/env bash
# Checks the arm64 Debian package on this (amd64) machine as packaging/check-package.sh checks
# the native one (tools/lib/deb.sh: its files, an arm64 program, lintian, installed through
# multiarch, purged, nothing left). Installed, the game is started under qemu on its own Xvfb
# by the smoke test (tests/window/smoke_test.sh arm64): its title, Z starts it, Esc exits 0.
#
#   tools/arm64/check-package.sh PACKAGE      (BUILD_DIR/kelmo_<version>_arm64.deb)
#
# Run it as root on a machine where kelmo is not installed (CI does), after
# tools/arm64/build.sh, which installed the arm64 libraries the package depends on. The
# screenshots go to BUILD_DIR/installed-shots/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
package=$(realpath -m "${1:?usage: check-package.sh PACKAGE}")
[[ -f $package ]] || { echo "no package $package: run tools/arm64/build.sh first" >&2; exit 2; }
build=$(dirname "$package")

"$repo/tools/install-deps.sh" only lintian desktop-file-utils file dpkg-dev qemu-user xvfb xauth xdotool \
    imagemagick x11-utils >&2

# The library gives the check its folder ($work) and its clean-up at exit.
# shellcheck source=../lib/window.sh
. "$repo/tools/lib/window.sh"
# shellcheck source=../lib/deb.sh
. "$repo/tools/lib/deb.sh"
deb_check_can_install

# The launcher changes to the data folder and starts the program. Without binfmt_misc an
# arm64 program cannot be started by name: start it as the launcher would, through qemu.
deb_check_installed() {
    local launch_folder launch_program
    launch_folder=$(sed -n "s/^cd '\(.*\)' || exit 1\$/\1/p" /usr/games/kelmo)
    launch_program=$(sed -n "s/^exec '\([^']*\)'.*/\1/p" /usr/games/kelmo)
    check "launcher names the data folder and the program" test -n "$launch_folder" -a -n "$launch_program"
    if [[ -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]]; then
        echo "binfmt_misc runs arm64 programs here; the check still starts it through qemu-aarch64"
    else
        echo "binfmt_misc is not set up for arm64 here: starting the installed program as /usr/games/kelmo does, through qemu-aarch64"
    fi
    check "kelmo-replay is an arm64 program that verifies a replay under qemu" \
        qemu-aarch64 /usr/games/kelmo-replay --verify "$repo/tests/replay/clears.kelr"
    mkdir -m 700 "$work/elsewhere"
    check "the installed game shows its title under qemu; Z starts it, Esc exits 0" \
        bash -c 'cd "$1" && shift && "$@"' _ "$work/elsewhere" "$repo/tests/window/smoke_test.sh" arm64 \
        "$launch_program" "$launch_folder" "$(kelmo_replay_program "$build")" "$build/installed-shots"
}

deb_check_package "$package" arm64
