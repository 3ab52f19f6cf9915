#!/usr/bin/env python3
"""Writes one hostile image file for the hostile-image window tests.

    hostile_image.py KIND SOURCE OUT

KIND is header_huge, valid_huge, wrong_magic or at_caps (the largest picture the game still
loads: 1280 x 480, 32 bits a pixel, noise that does not compress); the format (BMP or PNG)
follows SOURCE, one of the game's own images (wrong_magic spoils a copy of it).
"""
import random
import struct
import sys
import zlib

Side = 8192


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, interlace, pixels):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", pixels)
            + png_chunk(b"IEND", b""))


def bmp_header(width, height, depth, compression, data_size, colours):
    offset = 14 + 40 + 4 * colours
    return (b"BM" + struct.pack("<IHHI", offset + data_size, 0, 0, offset)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, depth, compression, data_size, 2835, 2835,
                          colours, 0))


def header_huge(is_png):
    if is_png:
        # An RGBA header and a few bytes of data: 65 bytes that promise 256 MB of pixels.
        return png(Side, Side, 8, 6, 0, zlib.compress(b"\0"))[:65]
    return bmp_header(Side, Side, 24, 0, 0, 0)


def valid_huge(is_png):
    if is_png:
        # 1 bit a pixel, every row filter 0 and black: a few kilobytes once compressed.
        row = b"\0" * (1 + Side // 8)
        return png(Side, Side, 1, 0, 0, zlib.compress(row * Side, 9))
    # RLE8: each row is runs of 255 black pixels and an end of line.
    runs = Side // 255
    row = b"\xff\x00" * runs + bytes([Side - 255 * runs, 0]) + b"\x00\x00"
    data = row * Side + b"\x00\x01"
    return bmp_header(Side, Side, 8, 1, len(data), 2) + b"\0\0\0\0\xff\xff\xff\0" + data


def at_caps(is_png):
    width, height = 1280, 480
    noise = random.Random(12).randbytes(width * 4 * height)
    if is_png:
        rows = b"".join(b"\0" + noise[y * width * 4:(y + 1) * width * 4] for y in range(height))
        return png(width, height, 8, 6, 0, zlib.compress(rows, 1))
    return bmp_header(width, height, 32, 0, len(noise), 0) + noise


def wrong_magic(source):
    data = bytearray(source)
    data[0:2] = b"XM"
    return bytes(data)


def main():
    kind, source_path, out = sys.argv[1:4]
    with open(source_path, "rb") as f:
        source = f.read()
    is_png = source.startswith(b"\x89PNG")
    data = {"header_huge": lambda: header_huge(is_png), "valid_huge": lambda: valid_huge(is_png),
            "wrong_magic": lambda: wrong_magic(source), "at_caps": lambda: at_caps(is_png)}[kind]()
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
