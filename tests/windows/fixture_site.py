#!/usr/bin/env python3
"""The loopback site for the Windows HTTP tests: runs on the Linux side of 127.0.0.1, serves
the cases of winhttp_transport_test.cpp over http and https, keeps the head of every request,
then runs the command it is given with these set, and exits with the command's status:
  LANSONG_FIXTURE_SITE            http://127.0.0.1:PORT
  LANSONG_FIXTURE_SITE_TLS        https, a certificate for 127.0.0.1 issued by the test CA
  LANSONG_FIXTURE_TLS_OTHER_NAME  https, a certificate for other.example issued by the test CA
  LANSONG_FIXTURE_TLS_OTHER_CA    https, a certificate for 127.0.0.1 issued by another CA
  LANSONG_FIXTURE_CA              the test CA's certificate file, as wine names it
  LANSONG_FIXTURE_OTHER_CA        the other CA's
The certificates are made with openssl for each run. It also serves the window's job with
failures (window_test.cpp): /__down and /__up turn its failing addresses off and on."""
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
# Where the https servers are, for the redirects between them.
sites = {}
heads_lock = threading.Lock()
# Whether the failing addresses of the window's job answer yet.
failing_up = False

# The window's job: pictures that always answer, and an item page beside them.
pictures = {
    "/p/ok1.jpg": b"PICTURE OK1",
    "/p/ok2.jpg": b"PICTURE OK2",
    "/img/m1.jpg": b"PICTURE M1",
    "/img/m2.jpg": b"PICTURE M2",
}
# Until /__up: a picture gone (404), one whose server is busy at every try (503) and an item
# page gone (404).
failing = {
    "/p/gone.jpg": (404, b"PICTURE GONE"),
    "/p/busy.jpg": (503, b"PICTURE BUSY"),
    "/late.htm": (404, None),
}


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

    def item_page(self, picture):
        page = ('<html><head><title>宝贝-淘宝网</title></head><body>'
                '<img src="http://127.0.0.1:%d%s"></body></html>' % (self.server.server_port, picture))
        return page.encode("gbk")

    def do_GET(self):
        global failing_up
        path = self.path.split("?")[0]
        if path in ("/__up", "/__down"):
            failing_up = path == "/__up"
            self.send(200, b"")
            return
        if path == "/__heads":
            with heads_lock:
                text = "".join(heads)
                heads.clear()
            self.send(200, text.encode("latin-1"))
            return
        with heads_lock:
            heads.append(self.requestline + "\n" + str(self.headers) )
        if path in pictures:
            self.send(200, pictures[path], [("Content-Type", "image/jpeg")])
        elif path in failing and not failing_up:
            self.send(failing[path][0], b"<html>not now</html>")
        elif path == "/late.htm":
            self.send(200, self.item_page("/img/m1.jpg"), [("Content-Type", "text/html")])
        elif path in failing:
            self.send(200, failing[path][1], [("Content-Type", "image/jpeg")])
        elif path == "/item.htm":
            self.send(200, self.item_page("/img/m2.jpg"), [("Content-Type", "text/html")])
        elif path == "/page.htm":
            self.send(200, b"<html>item</html>")
        elif path == "/first":
            self.send(302, b"", [("Location", "/second")])
        elif path == "/second":
            self.send(301, b"", [("Location", "http://127.0.0.1:%d/final.jpg" % self.server.server_port)])
        elif path == "/final.jpg":
            self.send(200, b"JPEG")
        elif path == "/moved":
            self.send(301, b"moved", [("Location", "//127.0.0.1:%d/a/b" % self.server.server_port)])
        elif path == "/a/b":
            self.send(302, b"moved", [("Location", "../final.jpg")])
        elif path == "/nowhere":
            self.send(302, b"no Location")
        elif path.startswith("/loop"):
            self.send(302, b"", [("Location", "/loop%d" % (int(path[5:]) + 1))])
        elif path == "/walled":
            self.send(302, b"", [("Location", "/login.htm?back=1")])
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
        elif path == "/to-other-ca":
            self.send(302, b"", [("Location", sites["LANSONG_FIXTURE_TLS_OTHER_CA"] + "/page.htm")])
        elif path == "/to-localhost":
            self.send(302, b"", [("Location", "http://localhost:%d/shop/echo-cookie"
                                  % self.server.server_port)])
        else:
            self.send(404, b"<html>no such fixture</html>")


def openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_ca(folder, name):
    key = os.path.join(folder, name + ".key")
    certificate = os.path.join(folder, name + ".pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
            "-subj", "/CN=lansong " + name, "-keyout", key, "-out", certificate,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return certificate, key


def make_server_certificate(folder, name, host, ca):
    """A server's certificate for `host` issued by `ca`; the file holds it and the CA's, as
    servers send their chains."""
    # wine matches a host only against the DNS names of a certificate: an address is named
    # both ways.
    subject_alt_name = "DNS:" + host
    if host[0].isdigit():
        subject_alt_name = "IP:%s,DNS:%s" % (host, host)
    key = os.path.join(folder, name + ".key")
    request = os.path.join(folder, name + ".csr")
    certificate = os.path.join(folder, name + ".crt")
    extensions = os.path.join(folder, name + ".ext")
    with open(extensions, "w") as out:
        out.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=critical,digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n" % subject_alt_name)
    openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + host,
            "-keyout", key, "-out", request)
    openssl("x509", "-req", "-in", request, "-CA", ca[0], "-CAkey", ca[1], "-set_serial",
            str(int(time.time() * 1000)), "-days", "2", "-extfile", extensions,
            "-out", certificate)
    chain = os.path.join(folder, name + ".pem")
    with open(chain, "w") as out:
        for part in (certificate, ca[0]):
            with open(part) as text:
                out.write(text.read())
    return chain, key


def wine_name(path):
    return "Z:" + path.replace("/", "\\")


def serve(server):
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "http%s://127.0.0.1:%d" % ("s" if isinstance(server.socket, ssl.SSLSocket) else "",
                                       server.server_port)


def tls_server(chain):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(*chain)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server


def main():
    with tempfile.TemporaryDirectory() as folder:
        ca = make_ca(folder, "test-ca")
        other_ca = make_ca(folder, "other-ca")
        servers = {
            "LANSONG_FIXTURE_SITE": http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler),
            "LANSONG_FIXTURE_SITE_TLS": tls_server(
                make_server_certificate(folder, "site", "127.0.0.1", ca)),
            "LANSONG_FIXTURE_TLS_OTHER_NAME": tls_server(
                make_server_certificate(folder, "other-name", "other.example", ca)),
            "LANSONG_FIXTURE_TLS_OTHER_CA": tls_server(
                make_server_certificate(folder, "other-issuer", "127.0.0.1", other_ca)),
        }
        for name, server in servers.items():
            sites[name] = serve(server)
        env = dict(os.environ, LANSONG_FIXTURE_CA=wine_name(ca[0]),
                   LANSONG_FIXTURE_OTHER_CA=wine_name(other_ca[0]), **sites)
        status = subprocess.call(sys.argv[1:], env=env)
        for server in servers.values():
            server.shutdown()
    sys.exit(status)


if __name__ == "__main__":
    main()
