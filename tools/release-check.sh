#!/usr/bin/env bash
# Checks that a release is the same bytes when it is built again: builds it once here
# (tools/release.sh), then once more from this commit's sources unpacked elsewhere without
# git (git archive: the sources' time then comes from the record it fills in), under umask
# 077, another time zone and fewer cores, and compares the SHA256SUMS of what both made.
# The second build makes the Linux part only (the portable tarballs and the amd64 .deb:
# tools/release.sh --linux-only), the part whose builds differ most with the folder.
#
#   tools/release-check.sh WORK [RELEASE_OPTION...]
#
# WORK: a folder for the second build's sources, builds and output; the first release goes to
# WORK/first, the second to WORK/second. RELEASE_OPTIONs go to the first build (CI names its
# own build folders there, so that nothing is built twice in one run). Prints both checksum
# lists side by side and each artifact's size; exit 0 when every artifact the second build
# made has the first one's checksum.
set -euo pipefail
umask 022

say() { echo "release-check: $*" >&2; }
die() { echo "release-check: error: $*" >&2; exit 1; }

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ $# -ge 1 ]] || die "usage: tools/release-check.sh WORK [RELEASE_OPTION...]"
work=$(realpath -m "$1")
shift
# Until the portable scripts are in the tree, the release can only be made without them.
missing=()
[[ -x $top/tools/portable/build.sh ]] || missing=(--allow-missing)

# The second build takes the commit's sources; changes not committed would be in the first
# build only, and the comparison would mean nothing.
[[ -z $(git -C "$top" status --porcelain --untracked-files=no) ]] ||
    die "the tree has changes that are not committed: commit them, then check"

say "first build, here"
t0=$SECONDS
"$top/tools/release.sh" "${missing[@]}" "$@" "$work/first" >/dev/null
first_time=$((SECONDS - t0))

say "second build, from the sources without git in $work/elsewhere, umask 077, TZ=Asia/Kathmandu"
rm -rf "$work/elsewhere" "$work/second"
mkdir -p "$work/elsewhere"
cores=$(nproc)
jobs=$((cores > 1 ? cores / 2 : 1))
t1=$SECONDS
(
    umask 077
    git -C "$top" archive HEAD | tar -x -C "$work/elsewhere"
    cd "$work/elsewhere"
    export TZ=Asia/Kathmandu KELMO_JOBS=$jobs
    tools/release.sh --linux-only "${missing[@]}" --build "$work/elsewhere/builds" "$work/second" >/dev/null
)
second_time=$((SECONDS - t1))

# Side by side: each artifact of the first build with its size, its checksum, and the second
# build's checksum or what it made of it.
failures=0
printf '%-40s %10s  %-64s  %s\n' artifact bytes "first build (this folder)" "second build (elsewhere)"
while read -r sum name; do
    other=$(awk -v n="$name" '$2 == n { print $1 }' "$work/second/SHA256SUMS")
    if [[ -z $other ]]; then
        other="(not made)"
    elif [[ $other != "$sum" ]]; then
        other="$other DIFFERS"
        failures=$((failures + 1))
    fi
    printf '%-40s %10d  %s  %s\n' "$name" "$(stat -c %s "$work/first/$name")" "$sum" "$other"
done <"$work/first/SHA256SUMS"
# A file only the second build made is a fault too: both come from the same sources.
while read -r _ name; do
    grep -q " $name\$" "$work/first/SHA256SUMS" || { echo "$name: made by the second build only"; failures=$((failures + 1)); }
done <"$work/second/SHA256SUMS"
compared=$(wc -l <"$work/second/SHA256SUMS")
say "first build $first_time s, second $second_time s (-j$jobs)"
[[ $compared -gt 0 ]] || die "the second build made nothing to compare"
[[ $failures -eq 0 ]] || die "$failures artifact(s) differ between the two builds: tools/release.sh's README section says what must not reach them"
say "the $compared artifact(s) both builds made are the same bytes"
