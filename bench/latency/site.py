#!/usr/bin/env python3
"""The benchmark's web site on 127.0.0.1: pictures, and item pages of the "descUrl" kind with
their description and style sheets, every address pointing at PUBLIC_PORT (the delaying proxy in
front of this server). Each request's path is appended to LOG, one a line.

    site.py PORT PUBLIC_PORT LOG PICTURE_BYTES [TIMES]

TIMES, when given, gets "START END" (seconds, this server's clock) for each answered request, so
that the transfers in flight over a run can be worked out (bench/latency/in_flight.py).

/p/NAME.jpg           a picture of PICTURE_BYTES (64M style suffixes work) whose bytes name it
                      (see site_content.py)
/item/N.htm?id=N      an item page: 20 main pictures, a description of 30 pictures, 2 sheets
/desc/N.js            the description of item N
/css/N-K.css          style sheet K of item N, naming 6 pictures
/many/K.htm?id=K      an item page with nothing but a description of K pictures
/manydesc/K.js        that description
/today/N.htm?id=N     an item page as Taobao serves it today: 500 KB of UTF-8 whose data object
                      names 20 main pictures (sized, protocol-relative) and 5 property pictures
/todaydesc/N          its description: 15 lazily loaded pictures"""
import http.server
import os
import socketserver
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from site_content import name_of_picture_path, picture_chunks  # noqa: E402

PORT, PUBLIC, LOG = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
size_arg = sys.argv[4]
PICTURE_BYTES = int(size_arg[:-1]) << 20 if size_arg.endswith("M") else int(size_arg)
BASE = "http://127.0.0.1:%d" % PUBLIC
log_lock = threading.Lock()
log_file = open(LOG, "a", buffering=1)
TIMES = sys.argv[5] if len(sys.argv) > 5 else None


def item_page(n):
    mains = "".join('<li><img src="%s/p/i%d-m%d.jpg_60x60q90.jpg" /></li>\n' % (BASE, n, k)
                    for k in range(20))
    sheets = "".join('<link rel="stylesheet" href="%s/css/%d-%d.css" />\n' % (BASE, n, k)
                     for k in range(2))
    # The style sheets name two of the main pictures again, as real shops' sheets do.
    return ("<html><head><title>宝贝%d-淘宝网</title>\n%s</head><body>\n"
            '<ul id="J_UlThumb">%s</ul>\n'
            '<script>var g_config = {"descUrl":"%s/desc/%d.js"};</script>\n'
            "</body></html>\n" % (n, sheets, mains, BASE, n)).encode("gbk")


def description(n):
    pictures = "".join('<img src="%s/p/i%d-d%d.jpg" />' % (BASE, n, k) for k in range(30))
    return ("var desc='<p>%s</p>';" % pictures).encode("gbk")


def many_page(k):
    return ("<html><head><title>宝贝%d-淘宝网</title></head><body>\n"
            '<script>var g_config = {"descUrl":"%s/manydesc/%d.js"};</script>\n'
            "</body></html>\n" % (k, BASE, k)).encode("gbk")


def many_description(k):
    pictures = "".join('<img src="%s/p/m%d-d%d.jpg" />' % (BASE, k, j) for j in range(k))
    return ("var desc='<p>%s</p>';" % pictures).encode("gbk")


def today_page(n):
    host = "//127.0.0.1:%d" % PUBLIC
    images = ",".join('"%s/p/t%d-m%d.jpg_430x430q90.jpg"' % (host, n, k) for k in range(20))
    values = ",".join('{"vid":"%d","name":"色%d","image":"%s/p/t%d-v%d.jpg_60x60q90.jpg"}'
                      % (k, k, host, n, k) for k in range(5))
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


def today_description(n):
    host = "//127.0.0.1:%d" % PUBLIC
    pictures = "".join('<img src="%s/p/blank.gif" data-src="%s/p/t%d-d%d.jpg">' % (host, host, n, k)
                       for k in range(15))
    return ("<div>%s</div>" % pictures).encode("utf-8")


def style_sheet(name):
    n, k = name.split("-")
    urls = ["%s/p/i%s-c%s%d.png" % (BASE, n, k, j) for j in range(6)]
    return "".join(".c%d{background:url(%s)}\n" % (j, u) for j, u in enumerate(urls)).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The head and the body go out in separate writes: with Nagle's algorithm on, the body's
    # last piece would wait for the client's delayed ACK (40 ms) on every kept-alive request.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def do_GET(self):
        start = time.monotonic()
        self.answer_path()
        if TIMES:
            with log_lock, open(TIMES, "a") as times:
                times.write("%.6f %.6f\n" % (start, time.monotonic()))

    def answer_path(self):
        path = self.path.split("?")[0]
        with log_lock:
            log_file.write(self.path + "\n")
        if path.startswith("/p/"):
            self.answer_picture(name_of_picture_path(path))
        elif path.startswith("/item/"):
            self.answer(item_page(int(path[6:-4])), "text/html; charset=gbk")
        elif path.startswith("/desc/"):
            self.answer(description(int(path[6:-3])), "text/html; charset=gbk")
        elif path.startswith("/many/"):
            self.answer(many_page(int(path[6:-4])), "text/html; charset=gbk")
        elif path.startswith("/manydesc/"):
            self.answer(many_description(int(path[10:-3])), "text/html; charset=gbk")
        elif path.startswith("/today/"):
            self.answer(today_page(int(path[7:-4])), "text/html; charset=utf-8")
        elif path.startswith("/todaydesc/"):
            self.answer(today_description(int(path[11:])), "text/html; charset=utf-8")
        elif path.startswith("/css/"):
            self.answer(style_sheet(path[5:-4]), "text/css")
        else:
            self.send_error(404)

    def answer(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer_picture(self, name):
        self.send_response(200)
        self.send_header("Content-Type", "image/jpeg")
        self.send_header("Content-Length", str(PICTURE_BYTES))
        self.end_headers()
        for piece in picture_chunks(name, PICTURE_BYTES):
            self.wfile.write(piece)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    request_queue_size = 512


Server(("127.0.0.1", PORT), Handler).serve_forever()
