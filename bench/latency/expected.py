#!/usr/bin/env python3
"""What a run over the benchmark site's items must fetch and keep, from the site's own pages
(site_pages.py): never taken from a run of the program, so a program that fetches too little
can't pass.

    expected.py pictures FIRST LAST [SCHEME]   the pictures items FIRST..LAST save, one a line
    expected.py kept FIRST LAST [SCHEME]       those of them that stay on the disk
    expected.py paths FIRST LAST [SCHEME]      the addresses their lines fetch, each once

SCHEME is the site's, http (the default) or https; a last argument "today" names the items of
today's shape (/today/N.htm) instead."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from site_pages import (item_paths, item_pictures, item_pictures_kept, today_paths,  # noqa: E402
                        today_pictures)

mode, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
scheme = sys.argv[4] if len(sys.argv) > 4 else "http"
lists = {"pictures": item_pictures, "kept": item_pictures_kept, "paths": item_paths}
if len(sys.argv) > 5 and sys.argv[5] == "today":
    lists = {"pictures": today_pictures, "kept": today_pictures, "paths": today_paths}
for n in range(first, last + 1):
    for line in lists[mode](n, scheme):
        print(line)
