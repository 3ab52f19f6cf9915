#!/usr/bin/env bash
# Makes every download of one release into one folder:
#
#   tools/release.sh [OPTION...] OUT
#
#   kelmo-<version>-linux-x86_64.tar.gz   the portable folder for any Linux on x86-64
#   kelmo-<version>-linux-aarch64.tar.gz  the same for 64-bit ARM
#   kelmo-<version>-ports.zip             the handheld ports collection's zip (from aarch64)
#   kelmo_<version>_amd64.deb             the Debian package (Debian 12, Ubuntu 22.04 and later)
#   kelmo_<version>_arm64.deb             the same for arm64
#   kelmo-<version>-windows-x86_64.zip    the Windows folder
#   kelmo-<version>-web.zip               the page, for HTML5 game hosts and static servers
#   SHA256SUMS                            the checksums of all of the above
#   CONTENTS.txt                          what each of them holds
#   BUILDINFO.txt                         the sources and tools the release was built from
#
# <version> is the release's (tools/lib/build_facts.sh: kelmo_release_version). Installs what
# it needs on a Debian 12 machine, like every build script. The same commit built with the
# same Debian packages (BUILDINFO.txt) gives the same bytes, whatever the folder, umask, time
# zone or number of cores: SOURCE_DATE_EPOCH is the commit's time (kelmo_source_time).
#
# Options:
#   --build DIR          where the builds go (default build-release/ in the repository); each
#                        artifact's own folder below it unless one of these names another
#   --deb-build DIR, --arm64-build DIR, --windows-build DIR, --web-build DIR, --portable-build DIR
#                        a build folder to use (CI hands over those its earlier steps built)
#   --linux-only         only the portable tarballs and the amd64 .deb
#   --allow-missing      exit 0 though an artifact was skipped because the script that makes it
#                        is not in this tree (it says which); without it that is exit 3
#
# The portable tarballs and the ports zip come from tools/portable/build.sh and ports.sh.
# Last line on stdout: OUT.
set -euo pipefail
umask 022

say() { echo "release: $*" >&2; }
die() { echo "release: error: $*" >&2; exit 1; }

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=lib/build_facts.sh
. "$top/tools/lib/build_facts.sh"

usage() { sed -n '/^#   tools\/release.sh/p' "$0" >&2; exit 2; }
builds=$top/build-release
declare -A folder=()
linux_only=no
allow_missing=no
out=
while [[ $# -gt 0 ]]; do
    case $1 in
    --build) builds=${2:?--build needs a folder}; shift 2 ;;
    --deb-build | --arm64-build | --windows-build | --web-build | --portable-build)
        name=${1#--}
        folder[${name%-build}]=${2:?$1 needs a folder}
        shift 2
        ;;
    --linux-only) linux_only=yes; shift ;;
    --allow-missing) allow_missing=yes; shift ;;
    -*) usage ;;
    *) [[ -z $out ]] || usage; out=$1; shift ;;
    esac
done
[[ -n $out ]] || usage
for part in deb arm64 windows web portable; do
    folder[$part]=$(realpath -m "${folder[$part]:-$builds/$part}")
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

pkg_who=release
# shellcheck source=lib/packages.sh
. "$top/tools/lib/packages.sh"
# What the listings read the artifacts with; each build script installs its own tools.
pkg_install dpkg unzip tar git

version=$(kelmo_release_version)
SOURCE_DATE_EPOCH=$(kelmo_source_time)
export SOURCE_DATE_EPOCH
commit=$(kelmo_source_commit)
say "Kelmo $version, sources of $(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'), into $out"

# Every artifact of this release and nothing older: a name of another version must not end
# up in SHA256SUMS.
rm -f "$out"/kelmo-*.tar.gz "$out"/kelmo-*.zip "$out"/kelmo_*.deb "$out/SHA256SUMS" "$out/CONTENTS.txt" \
    "$out/BUILDINFO.txt"

skipped=()
t0=$SECONDS
# take SCRIPT... : runs a build script, prints its output's last line (the artifact's path)
# and copies that artifact into OUT under the name it has.
take() {
    local start=$SECONDS artifact
    artifact=$("$@" | tail -n 1)
    [[ -f $artifact ]] || die "$1 named no artifact (its last line: '$artifact')"
    cp "$artifact" "$out/"
    say "${artifact##*/}: $(stat -c %s "$artifact") bytes, $((SECONDS - start)) s"
}

portable=$top/tools/portable
if [[ -x $portable/build.sh ]]; then
    take "$portable/build.sh" x86_64 "${folder[portable]}"
    take "$portable/build.sh" aarch64 "${folder[portable]}"
    if [[ $linux_only == no ]]; then
        if [[ -x $portable/ports.sh ]]; then
            take "$portable/ports.sh" "${folder[portable]}"
        else
            skipped+=("kelmo-$version-ports.zip (tools/portable/ports.sh is not in this tree)")
        fi
    fi
else
    skipped+=("kelmo-$version-linux-x86_64.tar.gz and kelmo-$version-linux-aarch64.tar.gz (tools/portable/build.sh is not in this tree)")
    [[ $linux_only == yes ]] || skipped+=("kelmo-$version-ports.zip (tools/portable/ports.sh is not in this tree)")
fi

take "$top/packaging/build-deb.sh" "${folder[deb]}"

if [[ $linux_only == no ]]; then
    take "$top/tools/windows/build.sh" --no-tests "${folder[windows]}"
    # The web build names the page's folder last; its zip lies beside it.
    "$top/tools/web/build.sh" "${folder[web]}" >/dev/null
    take echo "${folder[web]}/kelmo-$version-web.zip"
    # Last: the arm64 architecture then stays on the machine, and package installs after it
    # would have to keep its libraries in step with the native ones.
    take "$top/tools/arm64/build.sh" "${folder[arm64]}"
fi

# ------------------------------------------------------------------ the record
cd "$out"
mapfile -t artifacts < <(find . -maxdepth 1 -type f \( -name 'kelmo-*' -o -name 'kelmo_*' \) -printf '%P\n' | LC_ALL=C sort)
[[ ${#artifacts[@]} -gt 0 ]] || die "no artifact was made"
sha256sum -- "${artifacts[@]}" >SHA256SUMS

# Listings in UTC and the C locale, so that they too are the same wherever they are made.
list() {
    case $1 in
    *.deb) dpkg-deb -c "$1" ;;
    *.tar.gz) tar -tvzf "$1" --numeric-owner ;;
    *.zip) zipinfo "$1" | sed '1d;$d' ;;
    esac
}
for artifact in "${artifacts[@]}"; do
    echo "== $artifact ($(stat -c %s "$artifact") bytes)"
    TZ=UTC LC_ALL=C list "$artifact"
    echo
done >CONTENTS.txt

# The Debian source packages the libraries were built from, as the scripts that fetched them
# recorded them, and the Debian packages of every tool the builds ran.
tools=(gcc g++ gcc-12 g++-12 libstdc++-12-dev make cmake dpkg-dev binutils gzip tar zip file libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
    emscripten nodejs g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    g++-aarch64-linux-gnu g++-12-aarch64-linux-gnu binutils-aarch64-linux-gnu libsdl2-dev:arm64 libsdl2-image-dev:arm64
    libsdl2-ttf-dev:arm64 debootstrap qemu-user)
{
    echo "Kelmo $version"
    echo "commit: $commit"
    echo "SOURCE_DATE_EPOCH: $SOURCE_DATE_EPOCH"
    echo "host: Debian $(cat /etc/debian_version), $(dpkg --print-architecture)"
    echo
    echo "Libraries built from Debian source packages (package_version):"
    if [[ $linux_only == no ]]; then
        # As the builds found them in the caches (which may have changed since).
        echo "  Windows (tools/windows/build-deps.sh):"
        sed 's/^/    /' "${folder[windows]}/package/kelmo-deps-versions.txt"
        echo "  web (tools/web/build-deps.sh):"
        sed 's/^/    /' "${folder[web]}/site/licenses/versions.txt"
    fi
    # The portable build's own record of its sources, where it leaves one.
    for record in "${folder[portable]}"/*/versions.txt; do
        [[ -f $record ]] || continue
        record_arch=${record%/versions.txt}
        echo "  portable, ${record_arch##*/} (tools/portable/build-deps.sh):"
        sed 's/^/    /' "$record"
    done
    echo
    echo "Debian packages of the tools (package version, source package version):"
    { dpkg-query -W -f '${db:Status-Abbrev}|  ${Package}:${Architecture} ${Version} (source ${source:Package} ${source:Version})\n' \
        "${tools[@]}" 2>/dev/null || true; } | sed -n 's/^ii *|//p' | LC_ALL=C sort
    if [[ ${#skipped[@]} -gt 0 ]]; then
        echo
        echo "Not built:"
        printf '  %s\n' "${skipped[@]}"
    fi
} >BUILDINFO.txt

say "done in $((SECONDS - t0)) s: $out"
sed 's/^/  /' SHA256SUMS >&2
if [[ ${#skipped[@]} -gt 0 ]]; then
    say "SKIPPED, not in $out:"
    printf '  %s\n' "${skipped[@]}" >&2
    if [[ $allow_missing == no ]]; then
        say "the release is incomplete (--allow-missing makes that exit 0)"
        exit 3
    fi
fi
echo "$out"
