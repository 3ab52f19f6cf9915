#!/usr/bin/env bash
# Installs the Debian packages Kelmo needs and that are missing.
#   tools/install-deps.sh run [PACKAGE...]    what building and playing needs
#   tools/install-deps.sh test [PACKAGE...]   that, plus what the tests need (Xvfb, xdotool, ...)
#   tools/install-deps.sh only PACKAGE...     just the packages named
# Packages named after the set are installed with it.
set -euo pipefail
pkg_who=install-deps
# shellcheck source=lib/packages.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/packages.sh"

run_packages=(cmake g++ make libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick x11-utils libx11-dev
    openbox python3 python3-fonttools sway grim xwayland libwayland-dev libxkbcommon-dev)

case "${1:-run}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
    only) wanted=() ;;
    *) echo "usage: $0 run|test|only [PACKAGE...]" >&2; exit 2 ;;
esac
shift || true
wanted+=("$@")
pkg_install "${wanted[@]}"
