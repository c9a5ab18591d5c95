#!/usr/bin/env python3
"""Writes a raster in the display's 1-bit form (640x480, 80 bytes a row, leftmost pixel in the
most significant bit, 1 white) as a 1-bit greyscale PNG, scaled up by a whole factor.

Usage: raster_to_png.py RASTER OUTPUT.png [FACTOR]   (FACTOR 2 by default, as the window shows it)
The docs image: build/release/tests/final_raster --real-clock > raster && raster_to_png.py raster docs/final-screen.png
"""
import struct
import sys
import zlib

WIDTH, HEIGHT, ROW_BYTES = 640, 480, 80


def scaled_row(row, factor):
    """One raster row with every pixel repeated `factor` times, packed 8 pixels a byte again."""
    bits = []
    for byte in row:
        for bit in range(7, -1, -1):
            bits.extend([(byte >> bit) & 1] * factor)
    packed = bytearray()
    for start in range(0, len(bits), 8):
        value = 0
        for bit in bits[start:start + 8]:
            value = value << 1 | bit
        packed.append(value)
    return bytes(packed)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    factor = int(sys.argv[3]) if len(sys.argv) == 4 else 2
    with open(sys.argv[1], "rb") as source:
        raster = source.read()
    if len(raster) != ROW_BYTES * HEIGHT:
        sys.exit(f"expected {ROW_BYTES * HEIGHT} bytes, got {len(raster)}")
    lines = bytearray()
    for y in range(HEIGHT):
        row = scaled_row(raster[y * ROW_BYTES:(y + 1) * ROW_BYTES], factor)
        lines += (b"\x00" + row) * factor  # filter type 0 for every line
    header = struct.pack(">IIBBBBB", WIDTH * factor, HEIGHT * factor, 1, 0, 0, 0, 0)
    with open(sys.argv[2], "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(lines), 9)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
