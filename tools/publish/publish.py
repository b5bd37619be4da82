#!/usr/bin/env python3
"""Publishes a Parlomind package the way the installer expects to find it.

  publish.py --pin THUMBPRINT [--base-url URL] PACKAGE ROOT
      Checks that PACKAGE carries an intact Authenticode signature whose
      certificates include the one with the SHA-256 THUMBPRINT (the pin the
      installer was built with), copies it to ROOT/<md5>/<name>, and prints
      the package URL (BASE-URL/<md5>/<name>, or the path below ROOT without
      --base-url).

  publish.py --check URL
      Asks a live server for the package the way the installer does: a HEAD
      for the length, the two halves as ranged GETs (with the encodings the
      installer accepts), and the MD5 of what came back against the URL's
      digest segment. Every problem found is printed; the exit code is 0 when
      there is none.

Exit codes: 0 done, 1 refused or problems found, 2 usage.
Needs osslsigncode and openssl (Debian packages of the same names).
"""
import argparse
import hashlib
import http.client
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

DIGEST = re.compile(r"^[0-9a-fA-F]{32}$")
# The installer takes anything smaller for a broken answer.
SMALLEST_PACKAGE = 1 << 20
REDIRECTS = 5


class Refused(Exception):
    pass


def run(args):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def normal_pin(text):
    digits = re.sub(r"[:\s]", "", text).lower()
    if not re.fullmatch(r"[0-9a-f]{64}", digits):
        raise Refused("the pin must be a SHA-256 thumbprint: 64 hexadecimal digits (got %r)" % text)
    return digits


def signature_thumbprints(package, work):
    """The SHA-256 thumbprints of the certificates the signature carries."""
    sig = os.path.join(work, "signature.der")
    extracted = run(["osslsigncode", "extract-signature", "-in", package, "-out", sig])
    if extracted.returncode != 0 or not os.path.exists(sig):
        raise Refused("%s carries no Authenticode signature" % package)
    certs = run(["openssl", "pkcs7", "-inform", "DER", "-in", sig, "-print_certs"])
    if certs.returncode != 0:
        raise Refused("the signature of %s cannot be read: %s" % (package, certs.stdout.strip()))
    pems = re.findall(r"-----BEGIN CERTIFICATE-----.*?-----END CERTIFICATE-----", certs.stdout, re.S)
    chain = os.path.join(work, "chain.pem")
    with open(chain, "w") as f:
        f.write("\n".join(pems) + "\n")
    prints = []
    for pem in pems:
        der = subprocess.run(["openssl", "x509", "-outform", "DER"], input=pem.encode(), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        if der.returncode == 0:
            prints.append(hashlib.sha256(der.stdout).hexdigest())
    return prints, chain


def check_signature(package, pin):
    with tempfile.TemporaryDirectory() as work:
        prints, chain = signature_thumbprints(package, work)
        if pin not in prints:
            raise Refused("%s is signed, but not under the pin %s; its certificates are: %s"
                          % (package, pin, ", ".join(prints) or "none"))
        # The file's digest against the signature, with the signature's own
        # certificates as the trusted ones: a file changed after signing fails.
        verified = run(["osslsigncode", "verify", "-CAfile", chain, "-in", package])
        if verified.returncode != 0:
            lines = [l for l in verified.stdout.splitlines() if "mismatch" in l.lower() or "fail" in l.lower()]
            raise Refused("the signature of %s does not verify: %s" % (package, "; ".join(lines[:3]) or "see osslsigncode"))


def md5_of(path):
    h = hashlib.md5()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def publish(package, root, pin, base_url):
    if not os.path.isfile(package):
        raise Refused("no package file %s" % package)
    if os.path.getsize(package) < SMALLEST_PACKAGE:
        raise Refused("%s is smaller than 1 MiB: the installer would take it for a broken answer" % package)
    check_signature(package, pin)
    digest = md5_of(package)
    name = os.path.basename(package)
    folder = os.path.join(root, digest)
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, name)
    partial = target + ".partial"
    try:
        shutil.copyfile(package, partial)
        os.replace(partial, target)
    except OSError:
        # No half-copied package stays where a server would offer it.
        if os.path.exists(partial):
            os.remove(partial)
        raise
    path = "%s/%s" % (digest, urllib.parse.quote(name))
    return base_url.rstrip("/") + "/" + path if base_url else path


# ---- --check ----------------------------------------------------------------

def request(url, method, headers):
    """One request, no redirect followed: (status, headers dict lower-cased, body)."""
    parts = urllib.parse.urlsplit(url)
    if parts.scheme not in ("http", "https"):
        raise Refused("not an http or https URL: %s" % url)
    conn_class = http.client.HTTPSConnection if parts.scheme == "https" else http.client.HTTPConnection
    conn = conn_class(parts.hostname, parts.port, timeout=30)
    try:
        target = parts.path or "/"
        if parts.query:
            target += "?" + parts.query
        conn.request(method, target, headers=headers)
        answer = conn.getresponse()
        body = answer.read() if method != "HEAD" else b""
        return answer.status, {k.lower(): v for k, v in answer.getheaders()}, body
    finally:
        conn.close()


def follow(url, method, headers, problems):
    """The request, following redirects as the installer does; notes a redirect to a page."""
    for _ in range(REDIRECTS + 1):
        status, head, body = request(url, method, headers)
        if status in (301, 302, 303, 307, 308) and "location" in head:
            url = urllib.parse.urljoin(url, head["location"])
            continue
        if "text/html" in head.get("content-type", ""):
            problems.append("%s %s answers a page (%s, %s), not the package" %
                            (method, url, status, head.get("content-type")))
        return url, status, head, body
    problems.append("more than %d redirects" % REDIRECTS)
    return url, status, head, body


def check(url):
    problems = []
    segments = urllib.parse.urlsplit(url).path.split("/")
    expected = segments[-2].lower() if len(segments) >= 2 and DIGEST.match(segments[-2]) else None
    if not expected:
        problems.append("the URL's second-to-last segment is not an MD5 digest: the installer cannot check the file")
    final, status, head, _ = follow(url, "HEAD", {"Accept-Encoding": "identity"}, problems)
    if final != url:
        print("redirected to %s" % final)
    if status != 200:
        problems.append("HEAD answered %d, not 200" % status)
        return problems
    try:
        length = int(head.get("content-length", ""))
    except ValueError:
        problems.append("HEAD gives no length (Content-Length)")
        return problems
    print("length: %d bytes" % length)
    if length < SMALLEST_PACKAGE:
        problems.append("the length %d is under 1 MiB: the installer refuses it" % length)
    if head.get("accept-ranges", "").lower() != "bytes":
        problems.append("HEAD does not announce Accept-Ranges: bytes")
    half = length // 2
    data = b""
    for first, last in ((0, half - 1), (half, length - 1)):
        _, status, head, body = follow(final, "GET", {"Range": "bytes=%d-%d" % (first, last),
                                                      "Accept-Encoding": "gzip, deflate"}, problems)
        if head.get("content-encoding", "identity").lower() != "identity":
            problems.append("the range %d-%d came compressed (Content-Encoding: %s): switch compression off for "
                            "the package" % (first, last, head["content-encoding"]))
            return problems
        if status == 200:
            problems.append("no range support: a ranged GET answered 200 with the whole file")
            return problems
        if status != 206:
            problems.append("the range %d-%d answered %d, not 206" % (first, last, status))
            return problems
        wanted = "bytes %d-%d/%d" % (first, last, length)
        if head.get("content-range", "") != wanted:
            problems.append("the range %d-%d came as %r, not %r: wrong length" %
                            (first, last, head.get("content-range"), wanted))
        if len(body) != last - first + 1:
            problems.append("the range %d-%d brought %d bytes, not %d" % (first, last, len(body), last - first + 1))
        data += body
    digest = hashlib.md5(data).hexdigest()
    print("md5 of the two halves: %s" % digest)
    if expected and digest != expected:
        problems.append("the file's MD5 %s is not the URL's digest %s" % (digest, expected))
    return problems


def main():
    parser = argparse.ArgumentParser(description="Publishes a package for the Parlomind installer, or checks a "
                                     "server that offers one.")
    parser.add_argument("--check", metavar="URL", help="check a live package URL instead of publishing")
    parser.add_argument("--pin", help="SHA-256 thumbprint the package must be signed under")
    parser.add_argument("--base-url", default="", help="the server's URL for ROOT, for the printed package URL")
    parser.add_argument("package", nargs="?")
    parser.add_argument("root", nargs="?")
    args = parser.parse_args()
    try:
        if args.check:
            problems = check(args.check)
            for p in problems:
                print("problem: %s" % p)
            print("ok: the installer can download this package" if not problems else
                  "%d problem(s): the installer would fail or fall back" % len(problems))
            return 1 if problems else 0
        if not (args.pin and args.package and args.root):
            parser.print_usage(sys.stderr)
            return 2
        print(publish(args.package, args.root, normal_pin(args.pin), args.base_url))
        return 0
    except Refused as e:
        print("refused: %s" % e, file=sys.stderr)
        return 1
    except OSError as e:
        print("failed: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
