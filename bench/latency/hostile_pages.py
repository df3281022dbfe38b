#!/usr/bin/env python3
"""Item pages of hundreds of MB for the memory benchmark, written as files:

    hostile_pages.py FOLDER SITE_BASE OLD_MB TODAY_MB

N.htm (N = 1, 2, 3) are pages of the old shape of OLD_MB: the benchmark site's item page (main
pictures, style sheets, its description, see site_pages.py) with a sale-property list of 12
values with their pictures, then GBK filler with ")" in it and a link every 150 bytes, as a
shop's page that never ends would have; 100.htm is the same page without filler.
N.kept names the pictures a run over N.htm keeps. today.htm is a page of today's shape (UTF-8, the item's data in one script, addresses without
their scheme) of TODAY_MB, its data among other scripts; today-small.htm is the same without
them. Every address points at SITE_BASE (http://127.0.0.1:PORT)."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from site_pages import (MAIN_PICTURES, STYLE_SHEETS, TODAY_DESCRIPTION_PICTURES,  # noqa: E402
                        item_pictures_kept)

folder, base = sys.argv[1], sys.argv[2]
old_mb, today_mb = int(sys.argv[3]), int(sys.argv[4])
LINK_EVERY = 150


def cut(text, limit, encoding):
    """The longest start of `text` that encodes in at most `limit` bytes: whole characters."""
    out = b""
    for character in text:
        piece = character.encode(encoding)
        if len(out) + len(piece) > limit:
            break
        out += piece
    return out


def write_filled(path, head, tail, unit, filler_bytes):
    with open(path, "wb") as out:
        out.write(head)
        block = unit * max(1, (1 << 20) // len(unit))
        left = filler_bytes
        while left > 0:
            piece = block if left >= len(block) else block[:left - left % len(unit)] or unit
            out.write(piece)
            left -= len(piece)
        out.write(tail)


def old_page(n, filler_bytes):
    mains = "".join('<li><img src="%s/p/i%d-m%d.jpg_60x60q90.jpg" /></li>\n' % (base, n, k)
                    for k in range(MAIN_PICTURES))
    sheets = "".join('<link rel="stylesheet" href="%s/css/%d-%d.css" />\n' % (base, n, k)
                     for k in range(STYLE_SHEETS))
    properties = "".join(
        '<li data-value="1627207:2832%d" title="颜色%d"><a href="#" style="background:url('
        '%s/p/i%d-v%d.jpg_30x30.jpg) center no-repeat;"><span>颜色%d</span></a></li>\n'
        % (k, k, base, n, k, k) for k in range(12))
    head = ("<html><head><title>宝贝%d-淘宝网</title>\n%s</head><body>\n"
            '<ul id="J_UlThumb">%s</ul>\n<ul class="J_TSaleProp">%s</ul>\n'
            '<script>var g_config = {"descUrl":"%s/desc/%d.js"};</script>\n'
            % (n, sheets, mains, properties, base, n)).encode("gbk")
    tail = "</body></html>\n".encode("gbk")
    link = ('<a href="%s/shop/%d.htm">店铺</a>\n' % (base, n)).encode("gbk")
    text = cut("<p>宝贝详情（说明）: 尺码 (S/M/L) 颜色 (红/蓝) 材质 (棉) 做工精细，尺码标准。</p>",
               LINK_EVERY - len(link), "gbk")
    write_filled(os.path.join(folder, "%d.htm" % n), head, tail, text + link, filler_bytes)
    with open(os.path.join(folder, "%d.kept" % n), "w") as kept:
        names = item_pictures_kept(n) + ["i%d-v%d.jpg" % (n, k) for k in range(12)]
        kept.write("".join(name + "\n" for name in names))


def today_page(name, filler_bytes):
    host = base.split("//", 1)[1]
    res = {
        "item": {"itemId": "738001", "title": "夏季新款连衣裙",
                 "images": ["//%s/p/t-m%d.jpg" % (host, k) for k in range(5)],
                 "pcADescUrl": "//%s/todaydesc/1" % host},
        "componentsVO": {"headImageVO": {"images": ["//%s/p/t-m0.jpg" % host]}},
        "skuBase": {"props": [{"pid": "1627207", "name": "颜色分类", "values": [
            {"vid": "2832%d" % k, "name": "颜色%d" % k, "image": "//%s/p/t-v%d.jpg" % (host, k)}
            for k in range(12)]}]},
        "seller": {"sellerNick": "小店"},
    }
    context = json.dumps({"loaderData": {"home": {"data": {"res": res}}}}, ensure_ascii=False)
    head = ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>夏季新款连衣裙-淘宝网</title>'
            '</head><body><div id="ice-container"></div>\n').encode()
    tail = ("<script>window.__ICE_APP_CONTEXT__=%s;</script>\n"
            '<script src="//%s/app.js"></script></body></html>\n' % (context, host)).encode()
    unit = cut('<script>var m={"t":"猜你喜欢 同店推荐 好评如潮","u":"//%s/shop/1.htm"};</script>\n'
               % host, LINK_EVERY, "utf-8")
    write_filled(os.path.join(folder, name), head, tail, unit, filler_bytes)


os.makedirs(folder, exist_ok=True)
old_page(100, 0)
for n in (1, 2, 3):
    old_page(n, old_mb << 20)
today_page("today-small.htm", 0)
today_page("today.htm", today_mb << 20)
with open(os.path.join(folder, "today.names"), "w") as names:
    names.write("".join("t-m%d.jpg\n" % k for k in range(5)) +
                "".join("t-v%d.jpg\n" % k for k in range(12)) +
                "".join("t1-d%d.jpg\n" % k for k in range(TODAY_DESCRIPTION_PICTURES)))
