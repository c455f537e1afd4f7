#!/usr/bin/env python3
"""Rewrites i18n/keys-awaiting-code.txt from what the code passes to tr() now.

Runs lupdate over the folders named in i18n/code-folders.txt into a temporary .ts file (the
catalogue itself is never touched), then lists every source text of i18n/vlplayer_de.ts that no
code uses yet. Source texts the code uses but the catalogue lacks are printed, so they can be
given their German entry.

Usage: i18n/update-awaiting.py [--lupdate PATH] [--check]
  --check   write nothing; exit 1 when the file is out of date or the catalogue lacks texts.
"""
import re
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CATALOGUE = os.path.join(HERE, "vlplayer_de.ts")
AWAITING = os.path.join(HERE, "keys-awaiting-code.txt")
FOLDERS = os.path.join(HERE, "code-folders.txt")
MARK = re.compile(r"\bTE?XT_")

HEADER = """\
# Source texts of i18n/vlplayer_de.ts that no code passes to tr() yet, one a line.
# A line in double quotes is written with C escapes (\\n, \\", \\\\): texts with a line feed or
# with blanks at either end. The list only shrinks: whoever lands code for a text removes it
# here (i18n/update-awaiting.py rewrites this file from the code; the catalogue test fails
# while it is out of date).
"""


def find_lupdate(given):
    if given:
        return given
    for candidate in ("/usr/lib/qt6/bin/lupdate", shutil.which("lupdate6"),
                      shutil.which("lupdate")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    sys.exit("lupdate not found; pass --lupdate PATH (Debian: qt6-l10n-tools)")


def ts_sources(path):
    return [m.findtext("source") or "" for m in ET.parse(path).getroot().iter("message")]


def code_folders():
    folders = []
    with open(FOLDERS, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#") and os.path.isdir(os.path.join(ROOT, line)):
                folders.append(line)
    return folders


def code_sources(lupdate):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "code.ts")
        subprocess.run([lupdate, "-silent", "-no-obsolete", "-locations", "none",
                        "-extensions", "cpp,h", *code_folders(), "-ts", out],
                       cwd=ROOT, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return {s for s in ts_sources(out) if MARK.search(s)}


def encode(text):
    needs_quotes = (text != text.strip() or "\n" in text or "\\" in text
                    or text.startswith('"') or text.startswith("#"))
    if not needs_quotes:
        return text
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    catalogue = [s for s in ts_sources(CATALOGUE) if MARK.search(s)]
    used = code_sources(find_lupdate(args.lupdate))
    awaiting = [s for s in catalogue if s not in used]
    missing = sorted(used - set(catalogue))

    text = HEADER + "".join(encode(s) + "\n" for s in awaiting)
    with open(AWAITING, encoding="utf-8") as f:
        current = f.read()
    for s in missing:
        print("not in the catalogue: " + encode(s), file=sys.stderr)
    if args.check:
        if current != text:
            print("keys-awaiting-code.txt is out of date", file=sys.stderr)
        return 1 if current != text or missing else 0
    if current != text:
        with open(AWAITING, "w", encoding="utf-8") as f:
            f.write(text)
    print("%d awaiting, %d used by code, %d missing from the catalogue"
          % (len(awaiting), len(used & set(catalogue)), len(missing)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
