#!/usr/bin/env python3
"""Checks a drawn skin tree: every image of the 1x set (res/...) has a sibling
in each scaled set (@1.5x/res/..., @2x/res/...) whose size is the 1x size
times the factor, halves rounded up; and no scaled image lacks its 1x one.

    scaled_sets_test.py <skin tree>
"""
import math
import os
import sys

from PIL import Image

SETS = (("@1.5x", 1.5), ("@2x", 2.0))


def scaled(v, factor):
    return int(math.floor(v * factor + 0.5))


def images_below(folder):
    found = set()
    for here, _, files in os.walk(folder):
        for name in files:
            if name.lower().endswith(".png"):
                found.add(os.path.relpath(os.path.join(here, name), folder))
    return found


def check(tree):
    faults = []
    base = images_below(os.path.join(tree, "res"))
    if not base:
        return [f"no images below {tree}/res"]
    for prefix, factor in SETS:
        folder = os.path.join(tree, prefix, "res")
        present = images_below(folder)
        for rel in sorted(base - present):
            faults.append(f"{prefix}/res/{rel}: missing")
        for rel in sorted(present - base):
            faults.append(f"{prefix}/res/{rel}: has no 1x image")
        for rel in sorted(base & present):
            with Image.open(os.path.join(tree, "res", rel)) as one, Image.open(os.path.join(folder, rel)) as big:
                want = (scaled(one.width, factor), scaled(one.height, factor))
                if big.size != want:
                    faults.append(f"{prefix}/res/{rel}: {big.size[0]}x{big.size[1]}, want {want[0]}x{want[1]}")
                if big.mode != one.mode:
                    faults.append(f"{prefix}/res/{rel}: mode {big.mode}, the 1x image has {one.mode}")
    return faults


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: scaled_sets_test.py <skin tree>\n")
        return 2
    faults = check(argv[1])
    for fault in faults[:40]:
        print(fault)
    if len(faults) > 40:
        print(f"... and {len(faults) - 40} more")
    print("FAILED" if faults else "OK")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
