#!/usr/bin/env python3
"""Copies the skin's XML files with their colour tokens filled in.

    fill_skin_colours.py <skin folder> <out folder>

A token is "{{name}}" or "{{name:AA}}" (AA: hexadecimal alpha, FF when left
out) and becomes "#AARRGGBB" from the palette of make_skin_images.py, so the
images and the texts of the skin follow one palette. An unknown token or an
unclosed one stops the build: a typo must not turn into a colour of 0, which
the toolkit takes as "not set".
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_skin_images import XML_COLOURS  # noqa: E402

TOKEN = re.compile(r"\{\{([A-Za-z]+)(?::([0-9A-Fa-f]{2}))?\}\}")


def fill(text, source):
    def colour(match):
        name, alpha = match.group(1), match.group(2) or "FF"
        if name not in XML_COLOURS:
            raise ValueError(f"{source}: unknown colour token {match.group(0)}")
        r, g, b = XML_COLOURS[name]
        return f"#{alpha.upper()}{r:02X}{g:02X}{b:02X}"

    filled = TOKEN.sub(colour, text)
    if "{{" in filled:
        raise ValueError(f"{source}: malformed colour token near '{filled[filled.index('{{'):][:20]}'")
    return filled


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: fill_skin_colours.py <skin folder> <out folder>\n")
        return 2
    source, out = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    names = sorted(n for n in os.listdir(source) if n.lower().endswith(".xml"))
    # A skin file removed from the sources must not live on in the archive.
    for stale in os.listdir(out):
        if stale.lower().endswith(".xml") and stale not in names:
            os.remove(os.path.join(out, stale))
    try:
        for name in names:
            with open(os.path.join(source, name), encoding="utf-8") as f:
                text = fill(f.read(), name)
            with open(os.path.join(out, name), "w", encoding="utf-8", newline="") as f:
                f.write(text)
    except (ValueError, UnicodeDecodeError) as error:
        sys.stderr.write(f"fill_skin_colours: {error}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
