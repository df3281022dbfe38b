#!/usr/bin/env python3
"""Saves a page as the real Chromium does, headless, driven over its DevTools pipe:

    save_with_chromium.py URL MHTML HTML

MHTML gets Page.captureSnapshot's MHTML of the page once it has loaded; HTML gets the page's
document after its scripts ran, with the mark Chromium writes at the top of a page it saves
("<!-- saved from url=(NNNN)URL -->"). Exits 0 when both were written."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("no chromium on PATH")


class Pipe:
    def __init__(self, to_browser, from_browser):
        self.to_browser = to_browser
        self.from_browser = from_browser
        self.buffer = b""
        self.next_id = 0

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        return self.next_id

    def read(self, deadline):
        while b"\0" not in self.buffer:
            if time.monotonic() > deadline:
                sys.exit("chromium did not answer in time")
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                sys.exit("chromium closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None, timeout=30):
        wanted = self.send(method, params, session)
        deadline = time.monotonic() + timeout
        while True:
            message = self.read(deadline)
            if message.get("id") == wanted:
                if "error" in message:
                    sys.exit("%s: %s" % (method, message["error"]))
                return message.get("result", {})

    def wait_for(self, event, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            if self.read(deadline).get("method") == event:
                return


def main():
    url, mhtml_path, html_path = sys.argv[1:4]
    profile = tempfile.mkdtemp(prefix="lansong-chromium-")
    args = [chromium(), "--headless=new", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--remote-debugging-pipe", "about:blank"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    commands_read, commands_write = os.pipe()
    answers_read, answers_write = os.pipe()

    def pipes_at_3_and_4():
        os.dup2(commands_read, 3)
        os.dup2(answers_write, 4)

    browser = subprocess.Popen(args, preexec_fn=pipes_at_3_and_4, pass_fds=(3, 4),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(commands_read)
    os.close(answers_write)
    pipe = Pipe(commands_write, answers_read)
    try:
        targets = pipe.call("Target.getTargets")["targetInfos"]
        page = next(t["targetId"] for t in targets if t["type"] == "page")
        session = pipe.call("Target.attachToTarget", {"targetId": page, "flatten": True})["sessionId"]
        pipe.call("Page.enable", session=session)
        pipe.send("Page.navigate", {"url": url}, session)
        pipe.wait_for("Page.loadEventFired")
        snapshot = pipe.call("Page.captureSnapshot", {"format": "mhtml"}, session)["data"]
        with open(mhtml_path, "w", encoding="utf-8", newline="") as out:
            out.write(snapshot)
        expression = ("(document.doctype ? new XMLSerializer().serializeToString(document.doctype)"
                      " + '\\n' : '') + document.documentElement.outerHTML")
        document = pipe.call("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                             session)["result"]["value"]
        mark = "<!-- saved from url=(%04d)%s -->\n" % (len(url), url)
        doctype_end = document.find(">") + 1 if document.lower().startswith("<!doctype") else 0
        document = document[:doctype_end] + ("\n" if doctype_end else "") + mark + document[doctype_end:].lstrip("\n")
        with open(html_path, "w", encoding="utf-8", newline="") as out:
            out.write(document)
    finally:
        try:
            pipe.send("Browser.close")
        except OSError:
            pass
        try:
            browser.wait(timeout=10)
        except subprocess.TimeoutExpired:
            browser.kill()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
