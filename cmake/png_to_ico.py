#!/usr/bin/env python3
"""Writes an icon file (.ico) from PNG pictures, at build time and without an image library.

    png_to_ico.py SOURCE.png... OUTPUT.ico

Each picture must be an 8-bit RGB or RGBA PNG without interlacing, as the program's icon is. The
icon holds each, a size each, as a 32-bit bitmap with its alpha, which every Windows version
reads.
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"png_to_ico: {path} is not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit("png_to_ico: only 8-bit RGB or RGBA pictures without interlacing")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + guess) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def icon_image(source):
    width, height, channels, rows = read_png(source)
    pixels = bytearray()
    for line in reversed(rows):  # bitmaps run bottom-up
        for x in range(width):
            r, g, b = line[x * channels:x * channels + 3]
            a = line[x * channels + 3] if channels == 4 else 255
            pixels += bytes((b, g, r, a))
    mask_stride = ((width + 31) // 32) * 4
    mask = bytes(mask_stride * height)  # the alpha decides; the mask shows everything
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                       len(pixels) + len(mask), 0, 0, 0, 0)
    return width, height, info + bytes(pixels) + mask


def main():
    sources, output = sys.argv[1:-1], sys.argv[-1]
    images = [icon_image(source) for source in sources]
    entries, offset = b"", 6 + 16 * len(images)
    for width, height, image in images:
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image),
                               offset)
        offset += len(image)
    with open(output, "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, len(images)) + entries +
                  b"".join(image for _, _, image in images))


if __name__ == "__main__":
    main()
