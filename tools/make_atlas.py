#!/usr/bin/python3
"""Draws the game's text atlas from its font, for a build that has no font renderer.

    tools/make_atlas.py FONT OUT.png

The atlas is the one platform/sdl/sdl_text.cpp makes at start-up from the same font with
SDL2_ttf: the printable ASCII characters, ' ' to '~', in a grid of 16 x 6 cells of 8 x 16
pixels, each glyph's lit pixels opaque white and the rest clear white, the baseline at the
font's ascent. The shipped face is a bitmap font drawn in outlines whose edges lie on the
16-pixel grid, so a pixel is lit exactly when its centre lies inside the outline; the desktop
test (tests/platform/text_test.cpp) checks that against SDL2_ttf's own atlas pixel for pixel.

Written with tools/make_assets.py's PNG writer: the same font gives the same bytes on every
run. Needs fontTools (Debian's python3-fonttools).
"""

import os
import sys

from fontTools.pens.pointInsidePen import PointInsidePen
from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_assets import Canvas, write_png  # noqa: E402

SIZE = 16
CELL_W, CELL_H = 8, 16
COLUMNS, ROWS = 16, 6
FIRST, LAST = ord(" "), ord("~")
# A font file is read whole; the game's is a few kilobytes, the whole of Unifont about 5 MB.
MAX_FONT_BYTES = 16 * 1024 * 1024


def fail(message):
    sys.exit("make_atlas: " + message)


def make_atlas(font_path):
    if os.path.getsize(font_path) > MAX_FONT_BYTES:
        fail("%s is larger than %d bytes" % (font_path, MAX_FONT_BYTES))
    try:
        font = TTFont(font_path)
        units = font["head"].unitsPerEm
        ascent = font["hhea"].ascent
        cmap = font.getBestCmap()
        glyphs = font.getGlyphSet()
    except Exception as e:  # any malformed table
        fail("cannot read %s: %s" % (font_path, e))
    scale = units / SIZE  # font units a pixel
    if ascent * SIZE % units != 0:
        fail("%s: the ascent is not a whole number of pixels at %d px" % (font_path, SIZE))
    ascent_px = ascent * SIZE // units
    atlas = Canvas(COLUMNS * CELL_W, ROWS * CELL_H, fill=(255, 255, 255, 0), alpha=True)
    for code in range(FIRST, LAST + 1):
        name = cmap.get(code)
        if name is None:
            fail("%s has no glyph for %r" % (font_path, chr(code)))
        glyph = glyphs[name]
        index = code - FIRST
        left = index % COLUMNS * CELL_W
        top = index // COLUMNS * CELL_H
        for y in range(CELL_H):
            for x in range(CELL_W):
                pen = PointInsidePen(glyphs, ((x + 0.5) * scale, (ascent_px - y - 0.5) * scale))
                glyph.draw(pen)
                if pen.getResult():
                    atlas.set(left + x, top + y, (255, 255, 255, 255))
    return atlas


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: tools/make_atlas.py FONT OUT.png")
    write_png(sys.argv[2], make_atlas(sys.argv[1]))


if __name__ == "__main__":
    main()
