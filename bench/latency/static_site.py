#!/usr/bin/env python3
"""The benchmark site written out as files, for a real web server (nginx) to serve: item pages
1..ITEMS with their descriptions and style sheets, whose addresses start with BASE, their
pictures, and the direct pictures 1.jpg..PICTURES.jpg, each of PICTURE_BYTES whose bytes name it.

    static_site.py FOLDER BASE PICTURE_BYTES ITEMS PICTURES"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from site_content import picture  # noqa: E402
from site_pages import STYLE_SHEETS, description, item_page, item_pictures, style_sheet  # noqa: E402

folder, base, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
items, pictures = int(sys.argv[4]), int(sys.argv[5])
for sub in ("item", "desc", "css", "p"):
    os.makedirs(os.path.join(folder, sub), exist_ok=True)


def write(path, body):
    with open(os.path.join(folder, path), "wb") as f:
        f.write(body)


names = ["%d.jpg" % k for k in range(1, pictures + 1)]
for n in range(1, items + 1):
    write("item/%d.htm" % n, item_page(base, n))
    write("desc/%d.js" % n, description(base, n))
    for k in range(STYLE_SHEETS):
        write("css/%d-%d.css" % (n, k), style_sheet(base, "%d-%d" % (n, k)))
    names += item_pictures(n)
for name in names:
    write("p/" + name, picture(name, size))
