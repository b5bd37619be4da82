#!/usr/bin/env python3
"""Turns the installer's text table into the skin's language.json.

    make_language_json.py <texts.tsv> <language.json>

texts.tsv: lines starting with "#" are comments; the first other line is the
header "id", "name" and the language codes in the order of the installer's
language table; every further line is one text: its number, a name for
people and one text per language, tab-separated. In texts, \\r, \\n, \\t and
\\\\ stand for carriage return, line feed, tab and a backslash.

The build stops, naming the text and the language, when a text is missing or
blank in any language, a line has the wrong number of fields, a number or
name is used twice, or a translation of a format text ("%d") does not carry
the same conversions as the others (a stray "%" would print rubbish).
"""
import json
import re
import sys

LANGUAGES = ["en-US", "zh-CN", "zh-TW", "id-ID", "tr-TR", "de-DE", "fr-FR",
             "es-ES", "pt-PT", "ja-JP", "ko-KR", "pl-PL", "nl-NL", "it-IT"]
ESCAPES = {"r": "\r", "n": "\n", "t": "\t", "\\": "\\"}
CONVERSION = re.compile(r"%(%|d|)")


class TextError(Exception):
    pass


def unescape(text, where):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in ESCAPES:
                raise TextError(f"{where}: unknown escape near '{text[i:i + 2]}'")
            out.append(ESCAPES[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def conversions(text, where):
    """The "%d" conversions of a text, in order; "%%" is a literal percent."""
    found = []
    for m in CONVERSION.finditer(text):
        if m.group(1) == "":
            raise TextError(f"{where}: a '%' that is neither '%%' nor '%d'")
        if m.group(1) == "d":
            found.append("%d")
    return found


def read_texts(lines):
    rows = [(n, line.rstrip("\n").rstrip("\r")) for n, line in enumerate(lines, 1)]
    rows = [(n, line) for n, line in rows if line.strip() and not line.startswith("#")]
    if not rows:
        raise TextError("no header line")
    header_line, header = rows[0]
    expected = ["id", "name"] + LANGUAGES
    if header.split("\t") != expected:
        raise TextError(f"line {header_line}: the header must be: " + " ".join(expected))
    texts, ids, names = [], set(), set()
    for n, line in rows[1:]:
        fields = line.split("\t")
        if len(fields) != len(expected):
            raise TextError(f"line {n}: {len(fields)} fields, {len(expected)} expected")
        number, name = fields[0], fields[1]
        if not re.fullmatch(r"\d+", number):
            raise TextError(f"line {n}: the number '{number}' is not a number")
        if int(number) in ids or name in names:
            raise TextError(f"line {n}: text {number} ({name}) is there twice")
        ids.add(int(number))
        names.add(name)
        entry = {"id": int(number)}
        for code, raw in zip(LANGUAGES, fields[2:]):
            where = f"line {n}, text {number} ({name}), {code}"
            if not raw.strip():
                raise TextError(f"{where}: no text")
            entry[code] = unescape(raw, where)
        # A format text: every language carries the same conversions.
        reference = entry["zh-CN"]
        is_format = "%d" in reference
        for code in LANGUAGES:
            where = f"line {n}, text {number} ({name}), {code}"
            if is_format:
                if conversions(entry[code], where) != conversions(reference, f"line {n}, zh-CN"):
                    raise TextError(f"{where}: its conversions differ from zh-CN's")
            elif "%d" in entry[code]:
                raise TextError(f"{where}: '%d' in a text that is not a format")
        texts.append(entry)
    return texts


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make_language_json.py <texts.tsv> <language.json>\n")
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            texts = read_texts(f.readlines())
    except (TextError, UnicodeDecodeError) as e:
        sys.stderr.write(f"{argv[1]}: {e}\n")
        return 1
    with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
        json.dump(texts, f, ensure_ascii=False, indent=1)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
