#!/usr/bin/env python3
"""The publishing tool against the build's signed and refused packages, and
its --check against a real nginx in the configurations teams get wrong.

  publish_test.py BIN_DIR CA_PEM
BIN_DIR holds the stand-in packages (signed under the test CA, unsigned,
another publisher's, altered after signing); CA_PEM is the test CA, whose
thumbprint is the pin.
"""
import hashlib
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PUBLISH = os.path.join(HERE, "..", "..", "tools", "publish", "publish.py")
BIN = CA = None

# The minimal configuration docs/package-contract.md gives, and the mistakes.
GOOD = """
        location / {
            default_type application/octet-stream;
            gzip off;
        }
"""
GZIP_ON = """
        location / {
            default_type application/octet-stream;
            gzip on;
            gzip_types application/octet-stream;
            gzip_min_length 1;
        }
"""
RANGES_OFF = """
        location / {
            default_type application/octet-stream;
            max_ranges 0;
        }
"""
REDIRECT_TO_PAGE = """
        location / {
            default_type application/octet-stream;
        }
        location ~ \\.exe$ {
            return 302 /index.html;
        }
        location = /index.html {
            default_type text/html;
            return 200 "<html>moved</html>";
        }
"""


def pin():
    der = subprocess.run(["openssl", "x509", "-in", CA, "-outform", "DER"], stdout=subprocess.PIPE, check=True)
    return hashlib.sha256(der.stdout).hexdigest()


def publish(*args):
    return subprocess.run([sys.executable, PUBLISH] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Nginx:
    """nginx serving `root` with one location block, on a free port."""

    def __init__(self, root, locations):
        self.dir = tempfile.mkdtemp(prefix="nginx-")
        self.port = free_port()
        user = "user root;" if os.geteuid() == 0 else ""
        conf = os.path.join(self.dir, "nginx.conf")
        with open(conf, "w") as f:
            f.write("""%s
worker_processes 1;
pid %s/nginx.pid;
error_log %s/error.log;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path %s/body;
    proxy_temp_path %s/proxy;
    fastcgi_temp_path %s/fastcgi;
    uwsgi_temp_path %s/uwsgi;
    scgi_temp_path %s/scgi;
    server {
        listen 127.0.0.1:%d;
        root %s;
%s
    }
}
""" % ((user,) + (self.dir,) * 7 + (self.port, root, locations)))
        self.process = subprocess.Popen(["nginx", "-p", self.dir, "-c", conf, "-g", "daemon off;"],
                                        stderr=subprocess.PIPE)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                if self.process.poll() is not None:
                    raise RuntimeError("nginx did not start: %s" % self.process.stderr.read().decode())
                time.sleep(0.05)
        raise RuntimeError("nginx did not answer on port %d" % self.port)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stderr.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Publishing(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="packages-")
        os.chmod(self.root, 0o755)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def test_only_a_package_signed_under_the_pin_is_published(self):
        cases = [
            ("stand_in_package.exe", 0, ""),
            ("stand_in_unsigned.exe", 1, "carries no Authenticode signature"),
            ("stand_in_other_publisher.exe", 1, "not under the pin"),
            ("stand_in_altered.exe", 1, "does not verify"),
        ]
        for name, code, said in cases:
            with self.subTest(name):
                run = publish("--pin", pin(), "--base-url", "https://cdn.example.com/pkg/",
                              os.path.join(BIN, name), self.root)
                self.assertEqual(run.returncode, code, run.stderr)
                self.assertIn(said, run.stderr)
                with open(os.path.join(BIN, name), "rb") as f:
                    digest = hashlib.md5(f.read()).hexdigest()
                placed = os.path.join(self.root, digest, name)
                self.assertEqual(os.path.exists(placed), code == 0)
                if code == 0:
                    self.assertEqual(run.stdout.strip(), "https://cdn.example.com/pkg/%s/%s" % (digest, name))

    def test_check_reports_what_the_server_gets_wrong(self):
        url_path = publish("--pin", pin(), os.path.join(BIN, "stand_in_package.exe"), self.root).stdout.strip()
        self.assertTrue(url_path.endswith("/stand_in_package.exe"), url_path)
        # The same file under a digest that is not its own.
        wrong = os.path.join(self.root, "0" * 32)
        os.makedirs(wrong)
        shutil.copy(os.path.join(self.root, url_path), wrong)
        os.chmod(wrong, 0o755)
        os.chmod(os.path.dirname(os.path.join(self.root, url_path)), 0o755)
        cases = [
            ("good", GOOD, url_path, 0, "ok: the installer can download this package"),
            ("gzip on", GZIP_ON, url_path, 1, "came compressed"),
            ("ranges off", RANGES_OFF, url_path, 1, "no range support"),
            ("redirect to a page", REDIRECT_TO_PAGE, url_path, 1, "answers a page"),
            ("wrong digest", GOOD, "0" * 32 + "/stand_in_package.exe", 1, "is not the URL's digest"),
        ]
        for label, locations, path, code, said in cases:
            with self.subTest(label):
                server = Nginx(self.root, locations)
                try:
                    run = publish("--check", "http://127.0.0.1:%d/%s" % (server.port, path))
                finally:
                    server.close()
                self.assertEqual(run.returncode, code, run.stdout + run.stderr)
                self.assertIn(said, run.stdout)


if __name__ == "__main__":
    BIN, CA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
