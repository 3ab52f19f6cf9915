#!/usr/bin/env bash
# Makes the handheld ports zip from the aarch64 portable build, in the community ports
# collection's format (docs/ports.md): BUILD_DIR/kelmo-<release version>-ports.zip, whose
# path is the last line on stdout (messages on stderr).
#
#   tools/portable/ports.sh BUILD_DIR
#
# Run tools/portable/build.sh aarch64 BUILD_DIR first: the zip holds that tarball's folder
# as it is, so the handheld runs the very program the tests ran. The zip unpacks into the
# firmware's ports folder:
#   Kelmo.sh             the start script (tools/portable/ports/Kelmo.sh)
#   kelmo/               the game folder, with its licenses/, and beside the game
#     port.json          what the ports manager reads; min_glibc is measured from the programs
#     gameinfo.xml       the menu entry the manager adds to the firmware's game list
#     screenshot.png     640 x 480, docs/screenshot.png
#     README.md          the notes and the controls
# The same sources give the same bytes: fixed times (UTC), modes and order.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(realpath -m "${1:?usage: ports.sh BUILD_DIR}")

pkg_who="portable ports"
# shellcheck source=lib.sh
. "$here/lib.sh"
umask 022
export TZ=UTC LC_ALL=C
SOURCE_DATE_EPOCH=$(kelmo_source_time)
version=$(kelmo_release_version)
tarball=$build/kelmo-$version-linux-aarch64.tar.gz
[[ -f $tarball ]] || pkg_die "no $tarball: run tools/portable/build.sh aarch64 $build first"
pkg_install zip binutils-aarch64-linux-gnu python3

stage=$build/ports
rm -rf "$stage"
mkdir -p "$stage"
tar -xzf "$tarball" -C "$stage"
game=$stage/kelmo
mv "$stage/kelmo-$version-linux-aarch64" "$game"

# The newest glibc any program or library of the folder asks for.
mapfile -t programs < <(portable_programs "$game")
min_glibc=$(portable_glibc_need aarch64-linux-gnu-objdump "${programs[@]}")
[[ $min_glibc =~ ^2\.[0-9]+$ ]] || pkg_die "could not read the glibc the aarch64 programs need (got '$min_glibc')"
pkg_say "the aarch64 programs need glibc $min_glibc"

cp "$here/ports/Kelmo.sh" "$stage/Kelmo.sh"
cp "$repo/docs/screenshot.png" "$game/screenshot.png"
[[ $(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' \
    "$game/screenshot.png") == 640x480 ]] || pkg_die "docs/screenshot.png is not 640 x 480"

desc="A falling-block puzzle game in one 640 x 480 picture: turn and move the blocks as they fall, fill rows to clear them. Every game is kept as a replay in the game's folder."
python3 - "$game/port.json" "$min_glibc" "$desc" <<'PY'
import json, sys
path, glibc, desc = sys.argv[1:4]
info = {
    "version": 4,
    "name": "kelmo.zip",
    "items": ["Kelmo.sh", "kelmo"],
    "items_opt": None,
    "attr": {
        "title": "Kelmo",
        "porter": ["Kelmo"],
        "desc": desc,
        "inst": "Ready to run.",
        "genres": ["puzzle"],
        "image": {},
        "rtr": True,
        "exp": False,
        "runtime": [],
        "min_glibc": glibc,
        "reqs": [],
        "arch": ["aarch64"],
    },
}
with open(path, "w") as out:
    json.dump(info, out, indent=4)
    out.write("\n")
PY

release_date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y%m%dT000000)
cat >"$game/gameinfo.xml" <<EOF2
<?xml version="1.0" encoding="utf-8"?>
<gameList>
  <game>
    <path>./Kelmo.sh</path>
    <name>Kelmo</name>
    <desc>$desc</desc>
    <releasedate>$release_date</releasedate>
    <developer>Kelmo</developer>
    <publisher>Kelmo</publisher>
    <genre>Puzzle</genre>
    <image>./kelmo/screenshot.png</image>
  </game>
</gameList>
EOF2

cat >"$game/README.md" <<EOF2
## Notes

Kelmo $version, built for aarch64 against glibc $min_glibc with SDL 2.26 inside
(\`kelmo/lib/\`, drawing through KMS/DRM and GLES2 where the firmware has no X11).
Replays and the sound setting are kept in \`kelmo/conf/\`, and so is the
single-instance lock where the firmware gives no runtime folder; the game's own
README is \`kelmo/README.txt\`.

## Controls

| Button | Action |
|--|--|
| D-pad, left stick | move left and right; down drops faster |
| A | turn; start the game; leave the game-over screen |
| B | turn the other way |
| Back + Start (held a second) | quit |
| Back + Y | sound off and on |
| Back + left or right shoulder | volume down or up |

The firmware's own exit hotkey quits too.
EOF2

# ------------------------------------------------------------------ the zip
zip=$build/kelmo-$version-ports.zip
chmod -R u+rwX,go+rX,go-w "$stage"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
rm -f "$zip"
(cd "$stage" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | zip -q -X -D -@ "$zip.tmp")
mv "$zip.tmp" "$zip"
pkg_say "$(du -h "$zip" | cut -f1) $zip"
echo "$zip"
