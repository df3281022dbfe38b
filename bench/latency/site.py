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
                      (see site_pages.py)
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
from site_pages import (description, item_page, many_description, many_page,  # noqa: E402
                        style_sheet, today_description, today_page)

PORT, PUBLIC, LOG = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
size_arg = sys.argv[4]
PICTURE_BYTES = int(size_arg[:-1]) << 20 if size_arg.endswith("M") else int(size_arg)
BASE = "http://127.0.0.1:%d" % PUBLIC
log_lock = threading.Lock()
log_file = open(LOG, "a", buffering=1)
TIMES = sys.argv[5] if len(sys.argv) > 5 else None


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
            self.answer(item_page(BASE, int(path[6:-4])), "text/html; charset=gbk")
        elif path.startswith("/desc/"):
            self.answer(description(BASE, int(path[6:-3])), "text/html; charset=gbk")
        elif path.startswith("/many/"):
            self.answer(many_page(BASE, int(path[6:-4])), "text/html; charset=gbk")
        elif path.startswith("/manydesc/"):
            self.answer(many_description(BASE, int(path[10:-3])), "text/html; charset=gbk")
        elif path.startswith("/today/"):
            self.answer(today_page(BASE, int(path[7:-4])), "text/html; charset=utf-8")
        elif path.startswith("/todaydesc/"):
            self.answer(today_description(BASE, int(path[11:])), "text/html; charset=utf-8")
        elif path.startswith("/css/"):
            self.answer(style_sheet(BASE, path[5:-4]), "text/css")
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
