#!/usr/bin/env bash
# Installs what cross-building Kelmo for arm64 needs and is missing: the arm64 architecture in
# dpkg (multiarch), Debian's cross compiler, and the arm64 -dev packages of SDL2, SDL2_image
# and SDL2_ttf beside the native ones.
#
#   tools/arm64/install-deps.sh [test]
#
# With test, also GoogleTest for arm64 and qemu-user, which runs the arm64 programs here.
#
# The arm64 packages are installed at the versions of the same packages already installed
# for this machine's own architecture, where the archive still has them: a library installed
# for both must have one version, and apt would otherwise take the newest arm64 one and
# upgrade the native one to match. Nothing is removed: when apt sees no other way, the script
# stops and says which packages are in the way.
#
# The architecture stays once added; the README says how to remove it again.
set -euo pipefail
pkg_who=arm64-install-deps
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/../lib/packages.sh
. "$here/../lib/packages.sh"

foreign=arm64
native_packages=(crossbuild-essential-arm64)
foreign_packages=(libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev)
case "${1:-}" in
    '') ;;
    test)
        native_packages+=(qemu-user)
        foreign_packages+=(libgtest-dev)
        ;;
    *) echo "usage: $0 [test]" >&2; exit 2 ;;
esac
pkg_install "${native_packages[@]}"

mapfile -t missing < <(pkg_missing "${foreign_packages[@]/%/:$foreign}")
[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! dpkg --print-foreign-architectures | grep -qx "$foreign"; then
    pkg_say "adding the $foreign architecture (dpkg --add-architecture $foreign)"
    pkg_as_root dpkg --add-architecture "$foreign"
    pkg_apt_updated=0
fi
pkg_apt_update

# Preferences for this install only: a package installed here that may be installed for both
# architectures (Multi-Arch: same) is pinned, for both, to the version installed, where the
# archive still has that version for arm64. apt keeps the two in step by the native one's
# candidate, so that one is pinned too. Where the archive has moved on (a point release
# replaced the installed version), apt upgrades the native one to match: that is listed.
native=$(dpkg --print-architecture)
pins=$(mktemp "${TMPDIR:-/tmp}/kelmo-arm64-pins.XXXXXX")
trap 'rm -f "$pins"' EXIT
mapfile -t twins < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Architecture} ${Multi-Arch}\n' |
    awk -v native="$native" '$1 == "ii" && $3 == native && $4 == "same" { print $2 }')
{
    dpkg-query -W -f='installed ${Package} ${Version}\n' "${twins[@]/%/:$native}"
    # apt-cache policy: "NAME:arm64:" then the version table, one "[***] VERSION PRIORITY" a line.
    apt-cache policy "${twins[@]/%/:$foreign}" | awk '
        /^[^ ]/ { name = substr($0, 1, length($0) - 1); sub(/:[^:]*$/, "", name); next }
        /^     [^ ]/ { print "available", name, ($1 == "***" ? $2 : $1) }'
} | awk -v native="$native" -v foreign="$foreign" '
    $1 == "installed" { installed[$2] = $3; next }
    installed[$2] == $3 {
        printf "Package: %s:%s\nPin: version %s\nPin-Priority: 1001\n\n", $2, native, $3
        printf "Package: %s:%s\nPin: version %s\nPin-Priority: 1001\n\n", $2, foreign, $3
    }' >"$pins"
apt_pinned=(apt-get -o DPkg::Lock::Timeout=900 -o Dir::Etc::Preferences="$pins")

# What apt would do: nothing removed; native packages upgraded only to match their twins.
plan=$("${apt_pinned[@]}" -s install --no-install-recommends "${missing[@]}" 2>&1) ||
    pkg_die "apt cannot install ${missing[*]}: $plan"
removed=$(awk '/^Remv / { print "  " $0 }' <<<"$plan")
[[ -z $removed ]] || pkg_die "installing ${missing[*]} would remove packages:
$removed"
upgraded=$(awk '/^Inst [^ :]+ \[/ { print "  " $2 " " $3 " -> " substr($4, 2) }' <<<"$plan")
if [[ -n $upgraded ]]; then
    pkg_say "the archive no longer has the arm64 twins of these at the installed versions; upgrading them to match:"
    echo "$upgraded" >&2
fi

pkg_say "installing ${missing[*]}"
pkg_as_root env DEBIAN_FRONTEND=noninteractive \
    "${apt_pinned[@]}" install -y -qq --no-install-recommends "${missing[@]}" >&2 ||
    pkg_die "could not install ${missing[*]}"
