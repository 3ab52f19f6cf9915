#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz targets into seeds/ beside this script: small
pictures in every PNG colour type and depth the game accepts (and two it refuses), BMPs in
every depth and compression SDL reads, headers at and past the caps, and pad lines. The
shipped images in Bitmap/ are seeds as well; tools/fuzz/run.sh adds them.

    python3 tests/fuzz/make_seeds.py
"""
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, rows, interlace=0, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def png_rows(width, height, bits_per_pixel):
    stride = (width * bits_per_pixel + 7) // 8
    return b"".join(bytes([y % 5]) + bytes((x * 37 + y * 11) & 0xFF for x in range(stride)) for y in range(height))


def bmp(width, height, depth, compression, data, colours=0, info=40, masks=b""):
    palette = b"".join(struct.pack("<BBBB", i * 40 & 0xFF, i * 90 & 0xFF, i * 20 & 0xFF, 0) for i in range(colours))
    offset = 14 + info + len(palette)
    if info == 12:
        header = struct.pack("<IHHHH", 12, width, height, 1, depth)
        palette = b"".join(struct.pack("<BBB", i * 40 & 0xFF, i * 90 & 0xFF, i * 20 & 0xFF) for i in range(colours))
        offset = 14 + 12 + len(palette)
    else:
        header = struct.pack("<IiiHHIIiiII", info, width, height, 1, depth, compression, len(data), 2835, 2835,
                             colours, 0)
        header += (masks + b"\0" * info)[:info - 40]
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + palette + data


def bmp_rows(width, height, depth):
    stride = ((width * depth + 31) // 32) * 4
    return bytes((i * 29) & 0xFF for i in range(stride * height))


def image_seeds():
    seeds = {}
    for colour, depths in ((0, (1, 2, 4, 8)), (2, (8,)), (3, (1, 2, 4, 8)), (4, (8,)), (6, (8,))):
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
        for depth in depths:
            extra = b""
            if colour == 3:
                extra = chunk(b"PLTE", bytes(i & 0xFF for i in range(3 * (1 << depth)))) + chunk(b"tRNS", b"\x00\x80")
            seeds[f"png-c{colour}-d{depth}.png"] = png(7, 5, depth, colour, png_rows(7, 5, depth * channels),
                                                       extra=extra)
    seeds["png-interlaced.png"] = png(9, 9, 8, 2, png_rows(9, 9, 24), interlace=1)
    seeds["png-16bit-refused.png"] = png(3, 3, 16, 2, png_rows(3, 3, 48))
    seeds["png-text-gamma.png"] = png(4, 4, 8, 0, png_rows(4, 4, 8),
                                      extra=chunk(b"gAMA", struct.pack(">I", 45455))
                                      + chunk(b"zTXt", b"c\0\0" + zlib.compress(b"x" * 200)))
    seeds["png-at-caps-header.png"] = png(1280, 480, 8, 2, b"\0" * 64)
    seeds["png-past-caps-header.png"] = png(1281, 16, 8, 2, b"\0" * 64)
    for depth, colours in ((1, 2), (4, 16), (8, 256), (24, 0)):
        seeds[f"bmp-d{depth}.bmp"] = bmp(7, 5, depth, 0, bmp_rows(7, 5, depth), colours)
    seeds["bmp-top-down.bmp"] = bmp(6, -4, 24, 0, bmp_rows(6, 4, 24))
    seeds["bmp-rle8.bmp"] = bmp(8, 3, 8, 1, b"\x04\x01\x00\x03\x01\x02\x03\x00\x00\x00\x02\x01\x00" + b"\x00\x01",
                                4)
    seeds["bmp-rle4.bmp"] = bmp(8, 2, 4, 2, b"\x08\x12\x00\x00\x00\x02\x03\x00\x00\x01", 16)
    masks565 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    seeds["bmp-16-bitfields.bmp"] = bmp(5, 3, 16, 3, bmp_rows(5, 3, 16), info=56, masks=masks565)
    masks8888 = struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    seeds["bmp-32-v5.bmp"] = bmp(4, 4, 32, 3, bmp_rows(4, 4, 32), info=124, masks=masks8888)
    seeds["bmp-core.bmp"] = bmp(5, 3, 8, 0, bmp_rows(5, 3, 8), 4, info=12)
    seeds["bmp-past-caps-header.bmp"] = bmp(16, -961, 24, 0, b"")
    return seeds


def pad_seeds():
    lines = [b"0", b"0x10", b"  42\t# left", b"0X1f\r", b"# only a comment", b"", b"2147483647", b"0x7fffffff",
             b"16\0junk", b"0x 5", b"\x0b5"]
    return {f"line-{i:02d}": line for i, line in enumerate(lines)}


def main():
    for folder, seeds in (("image", image_seeds()), ("pad_line", pad_seeds())):
        path = os.path.join(here, "seeds", folder)
        os.makedirs(path, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(path, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
