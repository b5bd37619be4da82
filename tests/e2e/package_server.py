#!/usr/bin/env python3
"""A small package server on 127.0.0.1 for the end-to-end runs and the demo.

  package_server.py start STATE_DIR FILE...   serve each FILE as /<md5>/<name>;
                                              writes STATE_DIR/port, STATE_DIR/pid
                                              and STATE_DIR/urls (name -> URL path)
  package_server.py stop STATE_DIR

GET and HEAD with single byte ranges; every request is appended to
STATE_DIR/requests.log ("METHOD PATH RANGE ACCEPT-ENCODING", "-" for a header
that was not sent, blanks removed). Any other path answers 404.

The downloaders take anything under 1 MiB for a broken answer, so a smaller
FILE (a test program) is served as a copy in STATE_DIR with zero bytes after
it up to MIN_SIZE; Windows ignores data after a program's image.

/o/<options>/<digest>/<name> serves the FILE called <name> whatever the
digest segment says, with comma-separated options applied to its GETs:

  cut=N          close the connection after N body bytes
  cutn=K         ... only for the first K GETs of this options text
  cutuntil=NAME  ... only while STATE_DIR/NAME does not exist (a test
                 opens the gate when it wants the next GET to succeed)
  hold=N         send N body bytes, then hold the connection silent for
                 holdfor=SEC seconds (default 600), then close
  pace=MS        pause MS milliseconds after every 64 KiB of body, so that
                 a download takes a while for everyone to watch
  gzip=1         when the client accepts gzip, serve the file gzipped as the
                 resource itself, as a server that stores it compressed
                 does: a Range and a cut count bytes of the compressed body
  proxied=1      answer 403 to any request (GET or HEAD) that did not come
                 through a proxy (no "Via" header)
  direct=1       answer 403 to any request that came through a proxy
  body=NAME      serve the FILE called NAME instead (a body whose digest is
                 not the URL's, as a broken mirror serves)
  id=TEXT        no effect: names the request in requests.log

/pac/<port> serves a proxy auto-configuration script whose answer for every
URL is "PROXY 127.0.0.1:<port>; DIRECT".
"""
import gzip
import hashlib
import io
import os
import signal
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


_lock = threading.Lock()
_gets = {}          # options text -> GETs so far
_gzipped = {}       # local file -> its bytes gzipped


def parse_options(text):
    opts = {}
    for item in text.split(","):
        if "=" in item:
            k, v = item.split("=", 1)
            opts[k] = v
    return opts


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    files = {}      # URL path -> local file
    by_name = {}    # file name -> local file
    state_dir = "."

    def log_message(self, *args):
        pass

    def record(self):
        with open(os.path.join(self.state_dir, "requests.log"), "a") as f:
            f.write("%s %s %s %s\n" % (self.command, self.path, self.headers.get("Range", "-"),
                                        self.headers.get("Accept-Encoding", "-").replace(" ", "")))

    def send_body(self, head):
        self.record()
        url_path = self.path.split("?")[0]
        path = self.files.get(url_path)
        opts = {}
        segments = url_path.split("/")
        if path is None and len(segments) == 5 and segments[1] == "o":
            opts = parse_options(segments[2])
            path = self.by_name.get(opts.get("body", segments[4]))
        if path is not None and opts and (
                ("proxied" in opts and not self.headers.get("Via")) or
                ("direct" in opts and self.headers.get("Via"))):
            self.send_response(403)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path is None and len(segments) == 3 and segments[1] == "pac" and segments[2].isdigit():
            script = ('function FindProxyForURL(url, host) { return "PROXY 127.0.0.1:%s; DIRECT"; }\n'
                      % segments[2]).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/x-ns-proxy-autoconfig")
            self.send_header("Content-Length", str(len(script)))
            self.end_headers()
            if not head:
                self.wfile.write(script)
            return
        if path is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        compressed = None
        if opts.get("gzip") == "1" and "gzip" in self.headers.get("Accept-Encoding", ""):
            compressed = gzipped(path)
        size = len(compressed) if compressed is not None else os.path.getsize(path)
        start, end, status = 0, size - 1, 200
        rng = self.headers.get("Range")
        if rng and rng.startswith("bytes="):
            first, _, last = rng[6:].partition("-")
            start = int(first) if first else 0
            end = min(int(last), size - 1) if last else size - 1
            if start >= size:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            status = 206
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if compressed is not None:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(end - start + 1))
        self.send_header("Accept-Ranges", "bytes")
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.end_headers()
        if head:
            return
        left = end - start + 1
        hold = None
        if opts:
            with _lock:
                _gets[segments[2]] = _gets.get(segments[2], 0) + 1
                index = _gets[segments[2]]
            gate = opts.get("cutuntil")
            gate_open = gate is not None and os.path.exists(os.path.join(self.state_dir, os.path.basename(gate)))
            if "cut" in opts and index <= int(opts.get("cutn", index)) and not gate_open:
                left = min(left, int(opts["cut"]))
                self.close_connection = True
            if "hold" in opts:
                left = min(left, int(opts["hold"]))
                hold = float(opts.get("holdfor", "600"))
        with open(path, "rb") if compressed is None else io.BytesIO(compressed) as f:
            f.seek(start)
            while left > 0:
                chunk = f.read(min(left, 1 << 16))
                if not chunk:
                    break
                self.wfile.write(chunk)
                left -= len(chunk)
                if "pace" in opts:
                    time.sleep(int(opts["pace"]) / 1000.0)
        if hold is not None:
            self.wfile.flush()
            time.sleep(hold)
            self.close_connection = True
        elif self.close_connection:
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def do_GET(self):
        self.send_body(False)

    def do_HEAD(self):
        self.send_body(True)


def gzipped(path):
    with _lock:
        if path not in _gzipped:
            with open(path, "rb") as f:
                _gzipped[path] = gzip.compress(f.read(), compresslevel=1, mtime=0)
        return _gzipped[path]


def md5_of(path):
    h = hashlib.md5()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


MIN_SIZE = 1536 * 1024


def served_copy(state_dir, path):
    """The file to serve for PATH: itself, or a padded copy when it is small."""
    size = os.path.getsize(path)
    if size >= MIN_SIZE:
        return os.path.abspath(path)
    copy = os.path.join(os.path.abspath(state_dir), "padded", os.path.basename(path))
    os.makedirs(os.path.dirname(copy), exist_ok=True)
    with open(path, "rb") as src, open(copy + ".tmp", "wb") as dst:
        dst.write(src.read())
        dst.write(b"\0" * (MIN_SIZE - size))
    os.replace(copy + ".tmp", copy)
    return copy


def start(state_dir, files):
    os.makedirs(state_dir, exist_ok=True)
    stop(state_dir)
    for name in ("port", "requests.log"):
        try:
            os.remove(os.path.join(state_dir, name))
        except FileNotFoundError:
            pass
    urls = {}
    by_name = {}
    for path in files:
        served = served_copy(state_dir, path)
        urls["/%s/%s" % (md5_of(served), os.path.basename(path))] = served
        by_name[os.path.basename(path)] = served
    Handler.files = urls
    # The /o/ paths serve the same bytes as the plain ones, so the digests in
    # the urls file hold for both.
    Handler.by_name = by_name
    Handler.state_dir = state_dir
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(os.path.join(state_dir, "urls"), "w") as f:
        for url, path in urls.items():
            f.write("%s %s\n" % (os.path.basename(path), url))
    if os.fork() == 0:
        os.setsid()
        devnull = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(devnull, fd)
        with open(os.path.join(state_dir, "pid"), "w") as f:
            f.write(str(os.getpid()))
        # Written last: its presence means the server is listening.
        with open(os.path.join(state_dir, "port.tmp"), "w") as f:
            f.write(str(server.server_address[1]))
        os.rename(os.path.join(state_dir, "port.tmp"), os.path.join(state_dir, "port"))
        signal.signal(signal.SIGTERM, lambda *a: os._exit(0))
        # A forgotten server ends by itself.
        signal.alarm(3600)
        server.serve_forever()
        os._exit(0)
    server.server_close()
    for _ in range(100):
        if os.path.exists(os.path.join(state_dir, "port")):
            return 0
        time.sleep(0.05)
    print("package server did not start", file=sys.stderr)
    return 1


def stop(state_dir):
    pid_file = os.path.join(state_dir, "pid")
    try:
        with open(pid_file) as f:
            os.kill(int(f.read().strip()), signal.SIGTERM)
    except (FileNotFoundError, ValueError, ProcessLookupError):
        pass
    try:
        os.remove(pid_file)
    except FileNotFoundError:
        pass
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "start":
        sys.exit(start(sys.argv[2], sys.argv[3:]))
    if len(sys.argv) == 3 and sys.argv[1] == "stop":
        sys.exit(stop(sys.argv[2]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
