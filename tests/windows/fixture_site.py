#!/usr/bin/env python3
"""The loopback site for the Windows HTTP tests: runs on the Linux side of 127.0.0.1, serves
the cases of winhttp_transport_test.cpp over http and https (a self-signed certificate made with
openssl), keeps the head of every request, then runs the command it is given with
LANSONG_FIXTURE_SITE, LANSONG_FIXTURE_SITE_TLS, LANSONG_FIXTURE_CA (the certificate, as wine
names the file) and LANSONG_FIXTURE_OTHER_CA set, and exits with the command's status."""
import email.utils
import http.server
import os
import ssl
import subprocess
import sys
import tempfile
import threading
import time

heads = []
heads_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, headers=(), length=True):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/__heads":
            with heads_lock:
                text = "".join(heads)
                heads.clear()
            self.send(200, text.encode("latin-1"))
            return
        with heads_lock:
            heads.append(self.requestline + "\n" + str(self.headers) )
        if path == "/page.htm":
            self.send(200, b"<html>item</html>")
        elif path == "/first":
            self.send(302, b"", [("Location", "/second")])
        elif path == "/second":
            self.send(301, b"", [("Location", "http://127.0.0.1:%d/final.jpg" % self.server.server_port)])
        elif path == "/final.jpg":
            self.send(200, b"JPEG")
        elif path == "/gone.htm":
            self.send(404, b"<html>gone</html>")
        elif path == "/zeros.bin":
            self.send(200, b"GIF89a\0\0\xff\0\0\0\0\0\0\0")
        elif path == "/empty":
            self.send(200, b"")
        elif path == "/exact":
            self.send(200, b"x" * 1000)
        elif path == "/big":
            self.send(200, b"x" * 1001)
        elif path == "/big-unannounced":
            self.send(200, b"x" * 5000, length=False)
            self.close_connection = True
        elif path == "/short":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"only ten b")
            self.wfile.flush()
            self.close_connection = True
        elif path == "/busy-seconds":
            self.send(503, b"busy", [("Retry-After", "7")])
        elif path == "/busy-date":
            when = email.utils.formatdate(time.time() + 120, usegmt=True)
            self.send(503, b"busy", [("Retry-After", when)])
        elif path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"x" * 10)
            self.wfile.flush()
            time.sleep(4)
            self.close_connection = True
        elif path == "/large":
            self.send(200, bytes(range(256)) * 4096)
        elif path == "/drip":
            # 20 bytes every 50 ms (400 B/s, never a stall) for 4 s.
            self.send_response(200)
            self.send_header("Content-Length", "1600")
            self.end_headers()
            try:
                for _ in range(80):
                    self.wfile.write(b"d" * 20)
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
            self.close_connection = True
        elif path.endswith("/echo-cookie"):
            # Every Cookie header, one a line: a second one would show.
            self.send(200, "\n".join(self.headers.get_all("Cookie", [])).encode("latin-1"))
        elif path == "/set-cookies":
            self.send(302, b"", [("Set-Cookie", "session=renewed; Path=/"),
                                 ("Set-Cookie", "fresh=1; Path=/shop"),
                                 ("Location", "shop/echo-cookie")])
        elif path == "/to-localhost":
            self.send(302, b"", [("Location", "http://localhost:%d/shop/echo-cookie"
                                  % self.server.server_port)])
        else:
            self.send(404, b"<html>no such fixture</html>")


def make_certificate(folder, name):
    key = os.path.join(folder, name + ".key")
    certificate = os.path.join(folder, name + ".pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", certificate],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return certificate, key


def wine_name(path):
    return "Z:" + path.replace("/", "\\")


def serve(server):
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "http%s://127.0.0.1:%d" % ("s" if isinstance(server.socket, ssl.SSLSocket) else "",
                                       server.server_port)


def main():
    with tempfile.TemporaryDirectory() as folder:
        certificate, key = make_certificate(folder, "site")
        other, _ = make_certificate(folder, "other")
        plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        env = dict(os.environ, LANSONG_FIXTURE_SITE=serve(plain),
                   LANSONG_FIXTURE_SITE_TLS=serve(secure),
                   LANSONG_FIXTURE_CA=wine_name(certificate),
                   LANSONG_FIXTURE_OTHER_CA=wine_name(other))
        status = subprocess.call(sys.argv[1:], env=env)
        plain.shutdown()
        secure.shutdown()
    sys.exit(status)


if __name__ == "__main__":
    main()
