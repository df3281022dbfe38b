"""The item pages of the benchmark sites and what a whole run of them must leave: shared by
site.py (served by Python), static_site.py (written out for nginx) and expected.py (what each
side must have fetched and saved, taken from here and never from a run of the program).

Every address in a page starts with BASE ("http://127.0.0.1:PORT" or https)."""

MAIN_PICTURES = 20
DESCRIPTION_PICTURES = 30
STYLE_SHEETS = 2
SHEET_PICTURES = 6


def item_page(base, n):
    mains = "".join('<li><img src="%s/p/i%d-m%d.jpg_60x60q90.jpg" /></li>\n' % (base, n, k)
                    for k in range(MAIN_PICTURES))
    sheets = "".join('<link rel="stylesheet" href="%s/css/%d-%d.css" />\n' % (base, n, k)
                     for k in range(STYLE_SHEETS))
    return ("<html><head><title>宝贝%d-淘宝网</title>\n%s</head><body>\n"
            '<ul id="J_UlThumb">%s</ul>\n'
            '<script>var g_config = {"descUrl":"%s/desc/%d.js"};</script>\n'
            "</body></html>\n" % (n, sheets, mains, base, n)).encode("gbk")


def description(base, n):
    pictures = "".join('<img src="%s/p/i%d-d%d.jpg" />' % (base, n, k)
                       for k in range(DESCRIPTION_PICTURES))
    return ("var desc='<p>%s</p>';" % pictures).encode("gbk")


def many_page(base, k):
    return ("<html><head><title>宝贝%d-淘宝网</title></head><body>\n"
            '<script>var g_config = {"descUrl":"%s/manydesc/%d.js"};</script>\n'
            "</body></html>\n" % (k, base, k)).encode("gbk")


def many_description(base, k):
    pictures = "".join('<img src="%s/p/m%d-d%d.jpg" />' % (base, k, j) for j in range(k))
    return ("var desc='<p>%s</p>';" % pictures).encode("gbk")


def style_sheet(base, name):
    n, k = name.split("-")
    urls = ["%s/p/i%s-c%s%d.png" % (base, n, k, j) for j in range(SHEET_PICTURES)]
    return "".join(".c%d{background:url(%s)}\n" % (j, u) for j, u in enumerate(urls)).encode()


def today_page(base, n):
    """Item N as Taobao serves it today: 500 KB of UTF-8, the item's data in one script, its
    addresses without their scheme."""
    host = base.split(":", 1)[1]
    images = ",".join('"%s/p/t%d-m%d.jpg_430x430q90.jpg"' % (host, n, k)
                      for k in range(TODAY_MAIN_PICTURES))
    values = ",".join('{"vid":"%d","name":"色%d","image":"%s/p/t%d-v%d.jpg_60x60q90.jpg"}'
                      % (k, k, host, n, k) for k in range(TODAY_VALUES))
    data = ('{"loaderData":{"home":{"data":{"res":{"item":{"itemId":"%d","title":"宝贝%d",'
            '"images":[%s],"pcADescUrl":"%s/todaydesc/%d"},"skuBase":{"props":[{"pid":"1627207",'
            '"name":"颜色分类","values":[%s]}]}}}}}}' % (n, n, images, host, n, values))
    # The rest of a real page: other scripts, as many as make it 500 KB.
    filler = "<script>var f%d='%s';</script>\n"
    page = ('<!DOCTYPE html><html><head><meta charset="utf-8"><title>宝贝%d-淘宝网</title>'
            "</head><body><div id=\"ice-container\"></div>\n"
            "<script>window.__ICE_APP_CONTEXT__=%s;</script>\n" % (n, data))
    k = 0
    while len(page) < 500 * 1024:
        page += filler % (k, "x" * 4000)
        k += 1
    return (page + "</body></html>\n").encode("utf-8")


def today_description(base, n):
    host = base.split(":", 1)[1]
    pictures = "".join('<img src="%s/p/blank.gif" data-src="%s/p/t%d-d%d.jpg">' % (host, host, n, k)
                       for k in range(TODAY_DESCRIPTION_PICTURES))
    return ("<div>%s</div>" % pictures).encode("utf-8")


TODAY_MAIN_PICTURES = 20
TODAY_VALUES = 5
TODAY_DESCRIPTION_PICTURES = 15


def today_pictures(n, scheme="http"):
    """What item N of today's shape saves, every one under a name of its own: its main
    pictures and its values' at full size, and its description's (data-src, not the blank src)."""
    return (["t%d-m%d.jpg" % (n, k) for k in range(TODAY_MAIN_PICTURES)] +
            ["t%d-v%d.jpg" % (n, k) for k in range(TODAY_VALUES)] +
            ["t%d-d%d.jpg" % (n, k) for k in range(TODAY_DESCRIPTION_PICTURES)])


def today_paths(n, scheme="http"):
    return (["/today/%d.htm?id=%d" % (n, n), "/todaydesc/%d" % n] +
            ["/p/" + name for name in today_pictures(n)])


def item_pictures(n, scheme="http"):
    """The pictures that item N saves: its main pictures at full size, its description's and
    its style sheets', which are taken from "http://" addresses only."""
    sheets = ["i%d-c%d%d.png" % (n, k, j) for k in range(STYLE_SHEETS)
              for j in range(SHEET_PICTURES)] if scheme == "http" else []
    return (["i%d-m%d.jpg" % (n, k) for k in range(MAIN_PICTURES)] +
            ["i%d-d%d.jpg" % (n, k) for k in range(DESCRIPTION_PICTURES)] + sheets)


def item_pictures_kept(n, scheme="http"):
    """What of them stays on the disk: numbered by section, the second style sheet's pictures
    take the names of the first one's and replace them."""
    kept = item_pictures(n, scheme)
    first_sheet = ["i%d-c%d%d.png" % (n, k, j) for k in range(STYLE_SHEETS - 1)
                   for j in range(SHEET_PICTURES)]
    return [name for name in kept if name not in first_sheet]


def item_paths(n, scheme="http"):
    """What item N's line fetches, each address once: the page, its description, its style
    sheets and its pictures."""
    return (["/item/%d.htm?id=%d" % (n, n), "/desc/%d.js" % n] +
            ["/css/%d-%d.css" % (n, k) for k in range(STYLE_SHEETS)] +
            ["/p/" + name for name in item_pictures(n, scheme)])
