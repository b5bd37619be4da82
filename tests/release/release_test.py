#!/usr/bin/env python3
"""Two release builds of this checkout, in two build folders, give the same
unsigned and signed installer; the signature verifies; dist/ is laid out as
the README says; the version resource names product, publisher and version.

  release_test.py SIGNING_DIR VERSION
SIGNING_DIR/test holds a publisher (chain.pem, publisher.key, ca.pem) that
both release builds sign with and pin, as a product team's own would be.
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SIGNING = VERSION = None


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def thumbprint(pem):
    der = subprocess.run(["openssl", "x509", "-in", pem, "-outform", "DER"], stdout=subprocess.PIPE, check=True)
    return hashlib.sha256(der.stdout).hexdigest()


def version_strings(exe):
    """The StringFileInfo values of a PE's version resource, read as UTF-16."""
    with open(exe, "rb") as f:
        data = f.read()
    values = {}
    for key in ("CompanyName", "ProductName", "FileVersion", "ProductVersion", "FileDescription"):
        at = data.find(key.encode("utf-16-le") + b"\0\0")
        if at < 0:
            continue
        at += (len(key) + 1) * 2
        at += at % 4  # the value starts on a 32-bit boundary
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        values[key] = data[at:end].decode("utf-16-le")
    return values


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="release-")
        publisher = os.path.join(SIGNING, "test")
        cls.ca = os.path.join(publisher, "ca.pem")
        cls.runs = []
        for name in ("a", "b"):
            build = os.path.join(cls.work, name)
            out = os.path.join(build, "dist")
            env = dict(os.environ, PARLOMIND_BUILD=build)
            run = subprocess.run([os.path.join(ROOT, "scripts", "release"), "--out", out,
                                  "--cert", os.path.join(publisher, "chain.pem"),
                                  "--key", os.path.join(publisher, "publisher.key"), "--pin", thumbprint(cls.ca)],
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            cls.runs.append((build, out, run))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_both_builds_succeed_and_give_the_same_bytes(self):
        (build_a, out_a, run_a), (build_b, out_b, run_b) = self.runs
        self.assertEqual(run_a.returncode, 0, run_a.stdout[-3000:])
        self.assertEqual(run_b.returncode, 0, run_b.stdout[-3000:])
        unsigned = [os.path.join(b, "release-i686", "bin", "ParlomindSetup.exe") for b in (build_a, build_b)]
        self.assertEqual(sha256(unsigned[0]), sha256(unsigned[1]), "the unsigned installers differ")
        self.assertEqual(sha256(os.path.join(out_a, "ParlomindSetup.exe")),
                         sha256(os.path.join(out_b, "ParlomindSetup.exe")), "the signed installers differ")

    def test_dist_holds_the_signed_installer_the_package_and_their_sums(self):
        _, out, run = self.runs[0]
        self.assertEqual(run.returncode, 0, run.stdout[-3000:])
        verify = subprocess.run(["osslsigncode", "verify", "-CAfile", self.ca, "-in",
                                 os.path.join(out, "ParlomindSetup.exe")], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        self.assertEqual(verify.returncode, 0, verify.stdout)
        self.assertIn("Message digest algorithm  : SHA256", verify.stdout)
        files = sorted(os.path.relpath(os.path.join(d, f), out) for d, _, fs in os.walk(out) for f in fs)
        self.assertEqual(len(files), 3, files)
        package = [f for f in files if f not in ("ParlomindSetup.exe", "SHA256SUMS")][0]
        folder, name = os.path.split(package)
        with open(os.path.join(out, package), "rb") as f:
            self.assertEqual(folder, hashlib.md5(f.read()).hexdigest())
        with open(os.path.join(out, "SHA256SUMS")) as f:
            sums = f.read().split("\n")
        self.assertEqual(sums, ["%s  ParlomindSetup.exe" % sha256(os.path.join(out, "ParlomindSetup.exe")),
                                "%s  %s" % (sha256(os.path.join(out, package)), package), ""])

    def test_a_folder_that_is_no_earlier_release_is_never_emptied(self):
        folder = os.path.join(self.work, "notes")
        os.makedirs(folder)
        with open(os.path.join(folder, "mine.txt"), "w") as f:
            f.write("not a release")
        run = subprocess.run([os.path.join(ROOT, "scripts", "release"), "--out", folder],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertNotEqual(run.returncode, 0, run.stdout[-2000:])
        self.assertIn("holds no earlier release", run.stdout)
        self.assertEqual(os.listdir(folder), ["mine.txt"])

    def test_the_version_resource_names_product_publisher_and_version(self):
        _, out, run = self.runs[0]
        self.assertEqual(run.returncode, 0, run.stdout[-3000:])
        values = version_strings(os.path.join(out, "ParlomindSetup.exe"))
        self.assertEqual(values.get("ProductName"), "Parlomind")
        self.assertEqual(values.get("CompanyName"), "KorVaneSoft")
        self.assertEqual(values.get("FileVersion"), VERSION + ".0")
        self.assertEqual(values.get("ProductVersion"), VERSION + ".0")
        self.assertTrue(re.match(r"\d+\.\d+\.\d+$", VERSION))


if __name__ == "__main__":
    SIGNING, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
