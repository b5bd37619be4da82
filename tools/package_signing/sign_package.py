#!/usr/bin/env python3
"""Makes one package file for the demo, the tests and the benchmarks.

  sign_package.py [--osslsigncode PATH] IN OUT [--unsign] [--pad-to BYTES]
                  [--sign CERTS KEY] [--alter]

Steps, in this order, on a copy of IN; OUT is replaced only when all worked
(IN and OUT may be the same file):
  --unsign     drop the signature IN carries
  --pad-to     append zero bytes up to BYTES: the downloaders take anything
               under 1 MiB for a broken answer, and Windows ignores data after
               a program's image; padding comes before the signature, which
               covers it
  --sign       Authenticode signature with SHA-256 (osslsigncode): CERTS is
               the PEM file of the certificates the signature carries (the
               signing certificate first), KEY its private key
  --alter      change one byte inside the first section's data, after the
               signature was made, as an attacker who edits a signed file would
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys


def first_section_offset(data):
    """File offset of the first section's raw data (PE layout)."""
    if data[:2] != b"MZ":
        raise ValueError("not a program (no MZ header)")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    for i in range(sections):
        raw_size, raw_offset = struct.unpack_from("<II", data, table + 40 * i + 16)
        if raw_size > 64:
            return raw_offset
    raise ValueError("no section with data")


def run(cmd):
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        sys.stderr.write(result.stdout.decode(errors="replace"))
        raise SystemExit("failed: %s" % " ".join(cmd))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("input")
    p.add_argument("output")
    p.add_argument("--osslsigncode", default="osslsigncode")
    p.add_argument("--unsign", action="store_true")
    p.add_argument("--pad-to", type=int, default=0)
    p.add_argument("--sign", nargs=2, metavar=("CERTS", "KEY"))
    p.add_argument("--alter", action="store_true")
    a = p.parse_args()

    work = a.output + ".work"
    step = a.output + ".step"
    mode = os.stat(a.input).st_mode  # a program stays executable
    shutil.copyfile(a.input, work)
    if a.unsign:
        if os.path.exists(step):
            os.remove(step)
        run([a.osslsigncode, "remove-signature", "-in", work, "-out", step])
        os.replace(step, work)
    if a.pad_to:
        size = os.path.getsize(work)
        if size < a.pad_to:
            with open(work, "ab") as f:
                f.write(b"\0" * (a.pad_to - size))
    if a.sign:
        if os.path.exists(step):
            os.remove(step)
        run([a.osslsigncode, "sign", "-certs", a.sign[0], "-key", a.sign[1], "-h", "sha256",
             "-n", "Parlomind package", "-in", work, "-out", step])
        os.replace(step, work)
    if a.alter:
        with open(work, "r+b") as f:
            at = first_section_offset(f.read(1 << 16)) + 16  # the headers and the section table
            f.seek(at)
            byte = f.read(1)[0]
            f.seek(at)
            f.write(bytes([byte ^ 0x01]))
    os.chmod(work, mode)
    os.replace(work, a.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
