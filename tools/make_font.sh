#!/bin/sh
# Cuts the printable ASCII glyphs out of Debian's GNU Unifont (package fonts-unifont) into the
# small font the game ships in fonts/. Needs pyftsubset (package fonttools).
# Usage: tools/make_font.sh [source.otf]
set -eu

source_font=${1:-/usr/share/fonts/opentype/unifont/unifont.otf}
here=$(cd "$(dirname "$0")/.." && pwd)
output="$here/fonts/unifont-ascii.otf"

# No layout features: the game lays text out in fixed 8-pixel cells and wants no kerning.
# All name records stay, so the subset still carries its copyright and licence notice.
# The unicode-range bits are kept as they are: recomputing them trips over a bit that
# Debian 12's fonttools does not know.
pyftsubset "$source_font" \
    --unicodes=U+0020-007E \
    --layout-features= \
    --name-IDs='*' \
    --name-languages='*' \
    --notdef-outline \
    --no-prune-unicode-ranges \
    --output-file="$output"

echo "wrote $output ($(wc -c < "$output") bytes)"
