#!/usr/bin/env python3
"""Writes the installer's side picture (the welcome and finish pages' 164 x 314 bitmap) from the
program's icon, at build time and without an image library: the window's gradient, the icon
in its upper part.

    side_picture.py ICON.png OUTPUT.bmp TOP_RGB BOTTOM_RGB

ICON.png is an 8-bit RGBA PNG (rsvg-convert's, from packaging/icons/lansong.svg); the colours
are six hex digits each.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
from png_to_ico import read_png  # noqa: E402

WIDTH, HEIGHT = 164, 314
ICON_TOP = 48


def colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def main():
    source, output, top, bottom = sys.argv[1], sys.argv[2], colour(sys.argv[3]), colour(sys.argv[4])
    width, height, channels, rows = read_png(source)
    if width > WIDTH or height + ICON_TOP > HEIGHT:
        sys.exit("side_picture: the icon is larger than the picture")
    left = (WIDTH - width) // 2
    stride = (WIDTH * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(HEIGHT)):  # bitmaps run bottom-up
        ground = [top[i] + (bottom[i] - top[i]) * y // HEIGHT for i in range(3)]
        line = bytearray()
        for x in range(WIDTH):
            r, g, b = ground
            iy, ix = y - ICON_TOP, x - left
            if 0 <= iy < height and 0 <= ix < width:
                pixel = rows[iy][ix * channels:(ix + 1) * channels]
                a = pixel[3] if channels == 4 else 255
                r, g, b = ((pixel[i] * a + ground[i] * (255 - a)) // 255 for i in range(3))
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(output, "wb") as out:
        out.write(header + info + bytes(pixels))


if __name__ == "__main__":
    main()
