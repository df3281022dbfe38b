#!/usr/bin/env python3
"""Checks what a downloader left in a folder against what the site served, and says what is
wrong (exit 1) or nothing (exit 0).

    check_files.py pictures DIR SIZE NAMES
        Every picture named in the file NAMES (one a line) is in DIR's tree at least once, whole
        (SIZE bytes of its pattern, see site_content.py), and no file with a picture's suffix or
        a picture's pattern holds anything else.
    check_files.py names DIR SIZE SERVED
        Every file in DIR's tree with a picture's suffix or pattern is a whole picture named in
        the file SERVED; prints the names found, one a line (what a run of the program keeps).
    check_files.py fetched DIR SIZE MANIFEST SITE
        Every "FILE<TAB>PATH" line of MANIFEST: DIR/FILE holds what SITE (http://host:port, or
        the folder a web server serves) serves for PATH; pictures are checked against their
        pattern without asking the site.
    check_files.py package DIR RECORDS
        DIR's tree holds one combined data package (GBK CSV) of RECORDS records of 58 columns."""
import csv
import io
import os
import sys
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from site_content import PICTURE_SUFFIXES, name_of_picture_path, picture_chunks  # noqa: E402


def holds_picture(path, name, size):
    if os.path.getsize(path) != size:
        return False
    with open(path, "rb") as f:
        for piece in picture_chunks(name, size):
            if f.read(len(piece)) != piece:
                return False
    return True


def name_in(path):
    """The name a picture's first bytes carry, or None."""
    with open(path, "rb") as f:
        head = f.read(512)
    bar = head.find(b"|")
    if bar <= 0:
        return None
    try:
        return head[:bar].decode()
    except UnicodeDecodeError:
        return None


def read_names(names_file):
    with open(names_file) as f:
        return {line.strip() for line in f if line.strip()}


def check_pictures(folder, size, names_file, found=None):
    expected = read_names(names_file)
    found = set() if found is None else found
    problems = []
    for root, _, files in os.walk(folder):
        for file_name in files:
            path = os.path.join(root, file_name)
            name = name_in(path)
            looks_like_picture = file_name.lower().endswith(PICTURE_SUFFIXES)
            if name is None or name not in expected:
                if looks_like_picture:
                    problems.append("%s is no picture the site served" % path)
                continue
            if not holds_picture(path, name, size):
                problems.append("%s is not the whole picture %s" % (path, name))
                continue
            found.add(name)
    missing = sorted(expected - found)
    if missing:
        problems.append("%d of %d pictures missing (%s ...)" %
                        (len(missing), len(expected), ", ".join(missing[:3])))
    return problems


def check_fetched(folder, size, manifest, site):
    problems = []
    with open(manifest) as f:
        entries = [line.rstrip("\n").split("\t", 1) for line in f if line.strip()]
    for file_name, path in entries:
        target = os.path.join(folder, file_name)
        if not os.path.isfile(target):
            problems.append("%s (%s) is missing" % (target, path))
            continue
        if path.split("?")[0].startswith("/p/"):
            if not holds_picture(target, name_of_picture_path(path), size):
                problems.append("%s is not the whole picture %s" % (target, path))
            continue
        if site.startswith("http"):
            with urllib.request.urlopen(site + path) as answer:
                wanted = answer.read()
        else:
            with open(os.path.join(site, path.split("?")[0].lstrip("/")), "rb") as served:
                wanted = served.read()
        with open(target, "rb") as f:
            if f.read() != wanted:
                problems.append("%s differs from what the site serves for %s" % (target, path))
    return problems


def check_package(folder, records):
    packages = [os.path.join(root, name) for root, _, files in os.walk(folder)
                for name in files if name.endswith(".csv")]
    if len(packages) != 1:
        return ["%d data package files in %s, not one" % (len(packages), folder)]
    with open(packages[0], "rb") as f:
        rows = list(csv.reader(io.StringIO(f.read().decode("gbk"), newline="")))[3:]
    problems = []
    if len(rows) != records:
        problems.append("%s holds %d records, not %d" % (packages[0], len(rows), records))
    short = [i for i, row in enumerate(rows) if len(row) != 58]
    if short:
        problems.append("%s: record %d has not 58 columns" % (packages[0], short[0] + 1))
    return problems


def main():
    mode = sys.argv[1]
    size_arg = sys.argv[3]
    size = int(size_arg[:-1]) << 20 if size_arg.endswith("M") else int(size_arg or 0)
    if mode == "pictures":
        problems = check_pictures(sys.argv[2], size, sys.argv[4])
    elif mode == "names":
        found = set()
        problems = check_pictures(sys.argv[2], size, sys.argv[4], found)
        problems = [p for p in problems if "pictures missing" not in p]
        if not problems:
            print("\n".join(sorted(found)))
    elif mode == "fetched":
        problems = check_fetched(sys.argv[2], size, sys.argv[4], sys.argv[5])
    elif mode == "package":
        problems = check_package(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit("check_files.py: unknown mode %s" % mode)
    for problem in problems[:5]:
        print(problem, file=sys.stderr)
    if len(problems) > 5:
        print("... and %d more" % (len(problems) - 5), file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
