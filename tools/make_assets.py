#!/usr/bin/env python3
"""Draw Kelmo's images from code, so anyone can remake and review them.

    python3 tools/make_assets.py [OUT_DIR] [--icons ICON_DIR] [--web-icons WEB_DIR]
    python3 tools/make_assets.py [BITMAP_DIR] --web-data DIR

OUT_DIR (default: the repository's Bitmap/) receives the five images the
game loads at start-up:

    tetblock.bmp      seven 16x16 cell tiles, one per shape, left to right
    tetblockover.bmp  the grey cell shown over landed cells at game over
    FieldFrame.png    walls, floor and the dark well, drawn at (224, 80)
    gameover.png      the game-over panel, drawn at (190, 200)
    Result.bmp        the 640x480 result screen background

With --icons, ICON_DIR also receives the application icon as kelmo-48.png
and kelmo-256.png (RGBA, for the desktop package). With --web-icons, WEB_DIR
receives the same icon for the web page's manifest: kelmo-192.png and
kelmo-512.png, and kelmo-maskable-512.png, which fills the whole square and
keeps the blocks inside the circle that any launcher's mask leaves.

With --web-data, nothing is drawn: the images in BITMAP_DIR are
written to DIR for the web page's data, each under its own name as the
smaller of itself and a PNG of it (Result.bmp: 922 KB as a BMP, 12 KB as
a PNG).

Only the standard library is used, and the output is the same bytes on
every run: no randomness, no timestamps.
"""

import argparse
import os
import struct
import zlib

CELL = 16

# Cell code k + 1 draws tile k; the tile order follows the shape types:
# square, bar, L, J, Z, S, T.
SHAPE_COLOURS = [
    (242, 202, 38),   # square: yellow
    (38, 200, 228),   # bar: cyan
    (242, 140, 30),   # L: orange
    (44, 94, 226),    # J: blue
    (222, 50, 56),    # Z: red
    (64, 194, 72),    # S: green
    (162, 72, 206),   # T: purple
]
OVER_GREY = (150, 150, 154)
STONE = (92, 100, 120)         # walls and floor: cool slate
WELL_DARK = (12, 14, 24)
GOLD = (255, 200, 0)           # the title text's colour in the game


# ---------------------------------------------------------------- canvas

class Canvas:
    """A plain RGB (or RGBA) pixel grid; pixels outside are ignored."""

    def __init__(self, width, height, fill=(0, 0, 0), alpha=False):
        self.width = width
        self.height = height
        self.alpha = alpha
        if alpha and len(fill) == 3:
            fill = fill + (255,)
        self.pixels = [fill] * (width * height)

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            if self.alpha and len(colour) == 3:
                colour = colour + (255,)
            elif not self.alpha:
                colour = colour[:3]
            self.pixels[y * self.width + x] = colour

    def blend(self, x, y, colour, amount):
        """Mix colour into the pixel; amount 0 keeps it, 1 replaces it."""
        if 0 <= x < self.width and 0 <= y < self.height:
            old = self.get(x, y)
            new = mix(old[:3], colour, amount)
            self.set(x, y, new + old[3:] if self.alpha else new)

    def fill_rect(self, x0, y0, w, h, colour):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                self.set(x, y, colour)

    def paste(self, other, x0, y0):
        for y in range(other.height):
            for x in range(other.width):
                self.set(x0 + x, y0 + y, other.get(x, y))


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(3))


def lighter(c, t):
    return mix(c, (255, 255, 255), t)


def darker(c, t):
    return mix(c, (0, 0, 0), t)


# ---------------------------------------------------------------- cells

def bevel_cell(canvas, x0, y0, size, base):
    """One raised cell: bright top/left rim, dark bottom/right rim, a face
    that shades slightly downwards and a small glint near the top-left, so
    that neighbouring cells of one colour still read as separate cells."""
    rim = max(2, size // 8)
    for y in range(size):
        for x in range(size):
            # Distance to each edge decides which rim a pixel belongs to;
            # the diagonal split gives the corners their mitred look.
            top, left = y, x
            bottom, right = size - 1 - y, size - 1 - x
            edge = min(top, left, bottom, right)
            if edge < rim:
                lit = min(top, left) <= min(bottom, right)
                if lit:
                    c = lighter(base, 0.62 if edge == 0 else 0.34)
                else:
                    c = darker(base, 0.58 if edge == 0 else 0.34)
            else:
                # Face: a gentle top-to-bottom shade.
                t = (y - rim) / max(1, size - 2 * rim - 1)
                c = mix(lighter(base, 0.10), darker(base, 0.12), t)
            canvas.set(x0 + x, y0 + y, c)
    # Glint: a short bright stroke inside the top-left corner of the face.
    g = rim + max(1, size // 16)
    glint = max(2, size // 5)
    for i in range(glint):
        canvas.set(x0 + g + i, y0 + g, lighter(base, 0.55))
        canvas.set(x0 + g, y0 + g + i, lighter(base, 0.55))


def stone_cell(canvas, x0, y0, base):
    """A wall or floor cell: the same bevel as the pieces, in slate, with a
    rivet in the middle so the walls read as metal rather than as pieces."""
    bevel_cell(canvas, x0, y0, CELL, base)
    # The face of a wall cell is flatter than a piece's: no glint.
    for y in range(2, 14):
        for x in range(2, 14):
            t = (y - 2) / 11
            canvas.set(x0 + x, y0 + y, mix(lighter(base, 0.06), darker(base, 0.14), t))
    # Rivet: dark ring, light top-left pixel.
    for dx, dy in ((7, 6), (8, 6), (6, 7), (9, 7), (6, 8), (9, 8), (7, 9), (8, 9)):
        canvas.set(x0 + dx, y0 + dy, darker(base, 0.45))
    for dx, dy in ((7, 7), (8, 7), (7, 8), (8, 8)):
        canvas.set(x0 + dx, y0 + dy, lighter(base, 0.25))
    canvas.set(x0 + 7, y0 + 7, lighter(base, 0.55))


# ---------------------------------------------------------------- pixel font

# 5x7 capitals and digits, drawn by hand; '#' is ink.
FONT = {
    'A': [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'B': ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    'C': [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    'D': ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    'E': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    'F': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    'G': [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    'H': ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'I': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"],
    'J': ["  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "],
    'K': ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    'L': ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    'M': ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    'N': ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    'O': [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'P': ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    'Q': [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    'R': ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    'S': [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    'T': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    'U': ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'V': ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    'W': ["#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "],
    'X': ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    'Y': ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    'Z': ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
    '0': [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    '1': ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    '2': [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    '3': ["#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "],
    '4': ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    '5': ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    '6': ["  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "],
    '7': ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    '8': [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    '9': [" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "],
    '!': ["  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "],
    '-': ["     ", "     ", "     ", "#####", "     ", "     ", "     "],
    '.': ["     ", "     ", "     ", "     ", "     ", "     ", "  #  "],
    ':': ["     ", "  #  ", "     ", "     ", "     ", "  #  ", "     "],
    ' ': ["     "] * 7,
}
GLYPH_W, GLYPH_H = 5, 7


def text_width(text, scale, gap=1):
    """Width in pixels of text drawn with draw_text at this scale."""
    if not text:
        return 0
    return (len(text) * (GLYPH_W + gap) - gap) * scale


def draw_text(canvas, x0, y0, text, scale, colour, gap=1, shadow=None):
    """Draw text with the pixel font, each font pixel a scale x scale block.
    colour may be a function of the row within the glyph (0..1) for a
    vertical gradient. shadow, if given, is (colour, offset)."""
    if shadow:
        s_colour, off = shadow
        draw_text(canvas, x0 + off, y0 + off, text, scale, s_colour, gap)
    for n, ch in enumerate(text):
        glyph = FONT[ch]
        gx = x0 + n * (GLYPH_W + gap) * scale
        for row, line in enumerate(glyph):
            for col, mark in enumerate(line):
                if mark != '#':
                    continue
                for dy in range(scale):
                    py = row * scale + dy
                    c = colour(py / (GLYPH_H * scale - 1)) if callable(colour) else colour
                    for dx in range(scale):
                        canvas.set(gx + col * scale + dx, y0 + py, c)


def draw_text_centred(canvas, cx, y0, text, scale, colour, gap=1, shadow=None):
    draw_text(canvas, cx - text_width(text, scale, gap) // 2, y0, text, scale,
              colour, gap, shadow)


def gradient(top, bottom):
    return lambda t: mix(top, bottom, t)


# ---------------------------------------------------------------- frames

def draw_border(canvas, x0, y0, w, h, colours):
    """Nested one-pixel rectangles, outermost first."""
    for i, c in enumerate(colours):
        x, y, ww, hh = x0 + i, y0 + i, w - 2 * i, h - 2 * i
        canvas.fill_rect(x, y, ww, 1, c)
        canvas.fill_rect(x, y + hh - 1, ww, 1, c)
        canvas.fill_rect(x, y, 1, hh, c)
        canvas.fill_rect(x + ww - 1, y, 1, hh, c)


def panel(canvas, x0, y0, w, h, top, bottom, border):
    """A dark panel with a vertical gradient and a bevelled border."""
    for y in range(h):
        c = mix(top, bottom, y / max(1, h - 1))
        canvas.fill_rect(x0, y0 + y, w, 1, c)
    draw_border(canvas, x0, y0, w, h, border)


# ---------------------------------------------------------------- images

def make_tiles():
    strip = Canvas(CELL * len(SHAPE_COLOURS), CELL)
    for k, colour in enumerate(SHAPE_COLOURS):
        bevel_cell(strip, k * CELL, 0, CELL, colour)
    return strip


def make_over_tile():
    tile = Canvas(CELL, CELL)
    bevel_cell(tile, 0, 0, CELL, OVER_GREY)
    return tile


# The frame covers grid columns 0..11 and rows 1..21: walls in columns 0 and
# 11, the floor in row 21, the well (columns 1..10, rows 1..20) between.
# Row 0 of the well lies above the image; pieces enter there.
FRAME_COLS, FRAME_ROWS = 12, 21


def well_colour(x, y, h):
    """Background of the well: dark, slightly lighter towards the bottom,
    with a faint line on the top and left edge of every cell."""
    base = mix(WELL_DARK, (20, 24, 40), y / max(1, h - 1))
    if x % CELL == 0 or y % CELL == 0:
        return lighter(base, 0.07)
    return base


def make_field_frame():
    w, h = FRAME_COLS * CELL, FRAME_ROWS * CELL
    frame = Canvas(w, h)
    well_h = (FRAME_ROWS - 1) * CELL
    for y in range(well_h):
        for x in range(CELL, w - CELL):
            frame.set(x, y, well_colour(x - CELL, y, well_h))
    # A soft shadow cast by the walls onto the well's edges.
    for i, strength in enumerate((0.55, 0.35, 0.18)):
        for y in range(well_h):
            frame.blend(CELL + i, y, (0, 0, 0), strength)
            frame.blend(w - CELL - 1 - i, y, (0, 0, 0), strength * 0.6)
    for row in range(FRAME_ROWS):
        stone_cell(frame, 0, row * CELL, STONE)
        stone_cell(frame, w - CELL, row * CELL, STONE)
    for col in range(1, FRAME_COLS - 1):
        stone_cell(frame, col * CELL, well_h, darker(STONE, 0.08))
    return frame


def make_game_over():
    w, h = 260, 88
    img = Canvas(w, h)
    panel(img, 0, 0, w, h, (26, 22, 44), (10, 8, 20),
          [(20, 14, 10), (255, 214, 90), (200, 140, 30), (60, 40, 20)])
    # Small coloured cells in the corners tie the panel to the pieces.
    for k, (cx, cy) in enumerate(((6, 6), (w - 6 - 10, 6),
                                  (6, h - 6 - 10), (w - 6 - 10, h - 6 - 10))):
        bevel_cell(img, cx, cy, 10, SHAPE_COLOURS[(k * 2 + 4) % 7])
    text = "GAME OVER"
    scale = 4
    y0 = (h - GLYPH_H * scale) // 2
    draw_text_centred(img, w // 2, y0, text, scale,
                      gradient((255, 236, 120), (236, 70, 40)),
                      shadow=((70, 10, 10), 3))
    return img


def result_background(x, y):
    """Deep blue at the top fading to near black, with a faint diagonal
    weave so the screen is not a flat fill."""
    t = y / 479
    c = mix((22, 26, 58), (4, 4, 12), t ** 0.8)
    if (x + y) % 8 == 0 or (x - y) % 8 == 0:
        c = lighter(c, 0.035)
    return c


def place_shape(canvas, x0, y0, cells, colour, size=CELL, dim=0.0):
    """Bevelled cells at (col, row) offsets; dim darkens the colour."""
    for col, row in cells:
        bevel_cell(canvas, x0 + col * size, y0 + row * size, size,
                   darker(colour, dim))


def make_result():
    w, h = 640, 480
    img = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            img.set(x, y, result_background(x, y))

    # Title.
    draw_text_centred(img, w // 2, 56, "RESULT", 7,
                      gradient((255, 232, 120), (236, 150, 0)),
                      shadow=((50, 30, 0), 4))
    # A row of coloured cells under the title.
    n = len(SHAPE_COLOURS)
    row_x = w // 2 - n * CELL // 2
    for k, colour in enumerate(SHAPE_COLOURS):
        bevel_cell(img, row_x + k * CELL, 124, CELL, colour)

    # The score board. The game prints the score in white 8x16 digits with
    # their top-left at (250, 268); the slot behind them stays plain dark.
    panel(img, 128, 236, 384, 80, (30, 34, 70), (14, 16, 36),
          [(6, 6, 14), (150, 160, 210), (80, 90, 140), (20, 22, 44)])
    draw_text(img, 150, 270, "SCORE", 2, (255, 214, 90),
              shadow=((40, 30, 0), 1))
    score_slot(img, 232, 258, 260, 36)

    # The only way out of this screen.
    draw_text_centred(img, w // 2, 392, "PUSH ESC KEY TO EXIT", 2,
                      (200, 206, 230), shadow=((0, 0, 0), 1))

    # A floor like the well's, with a few dimmed pieces resting on it.
    floor_y = h - CELL
    for col in range(w // CELL):
        stone_cell(img, col * CELL, floor_y, darker(STONE, 0.35))
    for x, y, cells, kind in (
            (0, -2, [(0, 0), (0, 1), (1, 1), (2, 1)], 3),
            (3, -2, [(0, 0), (1, 0), (0, 1), (1, 1)], 0),
            (1, -3, [(1, 0), (2, 0), (0, 1), (1, 1)], 5),
            (33, -2, [(1, 0), (0, 1), (1, 1), (2, 1)], 6),
            (36, -1, [(0, 0), (1, 0), (2, 0), (3, 0)], 1),
            (37, -3, [(0, 0), (1, 0), (1, 1), (2, 1)], 4)):
        place_shape(img, x * CELL, floor_y + y * CELL, cells,
                    SHAPE_COLOURS[kind], dim=0.45)
    return img


def score_slot(img, x0, y0, w, h):
    """A recessed, plain dark slot: dark top/left inner edge, light
    bottom/right, flat inside so white digits stay readable."""
    img.fill_rect(x0, y0, w, h, (6, 7, 14))
    draw_border(img, x0, y0, w, h, [(0, 0, 0)])
    img.fill_rect(x0, y0 + h - 1, w, 1, (110, 120, 170))
    img.fill_rect(x0 + w - 1, y0, 1, h, (110, 120, 170))


# ---------------------------------------------------------------- icon

ICON_LAYOUT = [
    # (col, row, shape type) on a 4x4 board
    (1, 0, 6), (0, 1, 6), (1, 1, 6), (2, 1, 6),
    (3, 1, 2), (3, 2, 2), (3, 3, 2), (2, 3, 2),
    (0, 2, 0), (1, 2, 0), (0, 3, 0), (1, 3, 0),
]


def rounded_square_alpha(x, y, size, radius):
    """Coverage (0..1) of a rounded square, sampled 4x4 per pixel so the
    corners come out smooth."""
    hits = 0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            cx = min(max(px, radius), size - radius)
            cy = min(max(py, radius), size - radius)
            if (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius:
                hits += 1
    return hits / 16


def make_icon(size, maskable=False):
    """The rounded tile with the blocks on it. A maskable icon is a full square
    (the launcher cuts its own shape) whose blocks stay inside the central
    circle of 80 % of the width that every mask keeps."""
    icon = Canvas(size, size, (0, 0, 0, 0), alpha=True)
    radius = size * 0.18
    for y in range(size):
        for x in range(size):
            a = 1 if maskable else rounded_square_alpha(x, y, size, radius)
            if a > 0:
                c = mix((34, 40, 78), (10, 12, 26), y / (size - 1))
                icon.pixels[y * size + x] = c + (clamp(a * 255),)
    # 10 px at 48, 53 px at 256; a maskable board's corners touch the safe circle at most.
    cell = size * 7 // 50 if maskable else size * 5 // 24
    board = cell * 4
    x0 = (size - board) // 2
    y0 = (size - board) // 2
    for col, row, kind in ICON_LAYOUT:
        bevel_cell(icon, x0 + col * cell, y0 + row * cell, cell, SHAPE_COLOURS[kind])
    return icon


# ---------------------------------------------------------------- writers

def write_bmp(path, canvas):
    """24-bit uncompressed BMP with a BITMAPINFOHEADER, rows bottom-up,
    each padded to a multiple of four bytes."""
    row_bytes = canvas.width * 3
    pad = (4 - row_bytes % 4) % 4
    data = bytearray()
    for y in range(canvas.height - 1, -1, -1):
        for x in range(canvas.width):
            r, g, b = canvas.get(x, y)[:3]
            data += bytes((b, g, r))
        data += b"\0" * pad
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(data), 0, 0, header_size)
    info_header = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24,
                              0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(file_header + info_header + bytes(data))


def png_chunk(kind, body):
    crc = zlib.crc32(kind + body) & 0xFFFFFFFF
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)


def write_png(path, canvas):
    """8-bit RGB PNG (colour type 2), or RGBA (type 6) for an alpha canvas;
    every row uses filter 0."""
    channels = 4 if canvas.alpha else 3
    raw = bytearray()
    for y in range(canvas.height):
        raw.append(0)
        for x in range(canvas.width):
            raw += bytes(canvas.get(x, y)[:channels])
    ihdr = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8,
                       6 if canvas.alpha else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", ihdr))
        f.write(png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(png_chunk(b"IEND", b""))


def read_bmp(data):
    """The canvas of a 24-bit uncompressed BMP as write_bmp writes it (rows bottom-up or
    top-down); None for any other kind of file."""
    if len(data) < 54 or data[:2] != b"BM":
        return None
    offset, = struct.unpack_from("<I", data, 10)
    info, width, height, planes, depth, compression = struct.unpack_from("<IiiHHI", data, 14)
    if info < 40 or planes != 1 or depth != 24 or compression != 0 or width < 1 or height == 0:
        return None
    rows = abs(height)
    row_bytes = (width * 3 + 3) // 4 * 4
    if offset + rows * row_bytes > len(data):
        return None
    canvas = Canvas(width, rows)
    for row in range(rows):
        y = rows - 1 - row if height > 0 else row
        at = offset + row * row_bytes
        canvas.pixels[y * width:(y + 1) * width] = [
            (data[at + 3 * x + 2], data[at + 3 * x + 1], data[at + 3 * x]) for x in range(width)]
    return canvas


def write_web_data(bitmap_dir, out_dir):
    """The page's copy of the folder's pictures: each under its own name, as the smaller of
    itself and a PNG of it. The game reads an image's format from its first bytes, not its
    name, and a page's data is downloaded by every first visit."""
    os.makedirs(out_dir, exist_ok=True)
    for name in sorted(os.listdir(bitmap_dir)):
        if not os.path.isfile(os.path.join(bitmap_dir, name)):
            continue
        with open(os.path.join(bitmap_dir, name), "rb") as f:
            data = f.read()
        canvas = read_bmp(data)
        smaller = data
        if canvas is not None:
            png = os.path.join(out_dir, name + ".png-tmp")
            write_png(png, canvas)
            with open(png, "rb") as f:
                as_png = f.read()
            os.remove(png)
            if len(as_png) < len(data):
                smaller = as_png
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(smaller)


# ---------------------------------------------------------------- main

def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Draw Kelmo's images.")
    parser.add_argument("out_dir", nargs="?", default=os.path.join(repo, "Bitmap"),
                        help="folder for the game's images (default: Bitmap/)")
    parser.add_argument("--icons", metavar="DIR",
                        help="also write kelmo-48.png and kelmo-256.png here")
    parser.add_argument("--web-icons", metavar="DIR",
                        help="also write the web page's kelmo-192.png, kelmo-512.png and "
                             "kelmo-maskable-512.png here")
    parser.add_argument("--web-data", metavar="DIR",
                        help="write only the page's copy of the pictures in the folder here, "
                             "each as the smaller of itself and a PNG under the same name")
    args = parser.parse_args()

    if args.web_data:
        write_web_data(args.out_dir, args.web_data)
        return
    os.makedirs(args.out_dir, exist_ok=True)
    write_bmp(os.path.join(args.out_dir, "tetblock.bmp"), make_tiles())
    write_bmp(os.path.join(args.out_dir, "tetblockover.bmp"), make_over_tile())
    write_png(os.path.join(args.out_dir, "FieldFrame.png"), make_field_frame())
    write_png(os.path.join(args.out_dir, "gameover.png"), make_game_over())
    write_bmp(os.path.join(args.out_dir, "Result.bmp"), make_result())

    if args.icons:
        os.makedirs(args.icons, exist_ok=True)
        for size in (48, 256):
            write_png(os.path.join(args.icons, "kelmo-%d.png" % size), make_icon(size))
    if args.web_icons:
        os.makedirs(args.web_icons, exist_ok=True)
        for size in (192, 512):
            write_png(os.path.join(args.web_icons, "kelmo-%d.png" % size), make_icon(size))
        write_png(os.path.join(args.web_icons, "kelmo-maskable-512.png"), make_icon(512, maskable=True))


if __name__ == "__main__":
    main()
