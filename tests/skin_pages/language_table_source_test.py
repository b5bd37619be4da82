#!/usr/bin/env python3
"""The text table's build step (tools/skin_art/make_language_json.py): a
good table becomes language.json; a table with a hole or a slip stops the
build and names the text and the language.

    language_table_source_test.py <make_language_json.py>
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None
CODES = ["en-US", "zh-CN", "zh-TW", "id-ID", "tr-TR", "de-DE", "fr-FR",
         "es-ES", "pt-PT", "ja-JP", "ko-KR", "pl-PL", "nl-NL", "it-IT"]
HEADER = "\t".join(["id", "name"] + CODES)


def row(number, name, texts):
    return "\t".join([str(number), name] + texts)


def everywhere(text):
    return [text] * len(CODES)


class MakeLanguageJson(unittest.TestCase):
    def run_on(self, lines):
        with tempfile.TemporaryDirectory() as folder:
            table = os.path.join(folder, "texts.tsv")
            out = os.path.join(folder, "language.json")
            with open(table, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            done = subprocess.run([sys.executable, SCRIPT, table, out], capture_output=True, text=True)
            texts = None
            if done.returncode == 0:
                with open(out, encoding="utf-8") as f:
                    texts = json.load(f)
            return done.returncode, done.stderr, texts

    def test_a_good_table_gives_every_text_in_every_language(self):
        texts = everywhere("Yes")
        texts[1] = "是"
        code, _, out = self.run_on(["# a comment", HEADER, row(44, "yes", texts),
                                    row(32, "running", everywhere(r"Running.\r\nClose it."))])
        self.assertEqual(0, code)
        self.assertEqual([44, 32], [t["id"] for t in out])
        self.assertEqual("是", out[0]["zh-CN"])
        self.assertEqual(set(CODES + ["id"]), set(out[0]))
        self.assertEqual("Running.\r\nClose it.", out[1]["it-IT"])

    def test_slips_stop_the_build_and_name_the_text(self):
        missing = everywhere("Yes")
        missing[5] = " "
        short = everywhere("Yes")[:-1]
        format_slip = everywhere("%d%% done")
        format_slip[6] = "done"
        stray = everywhere("%d%% done")
        stray[4] = "%%d% done"
        cases = [
            ("a blank German text", [HEADER, row(44, "yes", missing)], "text 44 (yes), de-DE: no text"),
            ("a line without Italian", [HEADER, row(44, "yes", short)], "15 fields, 16 expected"),
            ("a number used twice", [HEADER, row(44, "yes", everywhere("a")), row(44, "no", everywhere("b"))],
             "text 44 (no) is there twice"),
            ("a translation without the format's number", [HEADER, row(16, "progress", format_slip)],
             "fr-FR: its conversions differ"),
            ("a stray percent sign", [HEADER, row(16, "progress", stray)], "tr-TR: a '%'"),
            ("languages out of order", ["\t".join(["id", "name"] + CODES[::-1]), row(1, "a", everywhere("a"))],
             "the header must be"),
            ("an unknown escape", [HEADER, row(1, "a", everywhere(r"a\q"))], "unknown escape"),
        ]
        for what, lines, message in cases:
            with self.subTest(what):
                code, stderr, _ = self.run_on(lines)
                self.assertEqual(1, code)
                self.assertIn(message, stderr)


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    unittest.main()
