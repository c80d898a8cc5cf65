#!/usr/bin/env python3
"""Lists the German texts of the string table that the English language file lacks.

Reads every resources/strings/*.txt (id<TAB>text), the German literals the sources pass to
uiText("...") and Translate("...") (dialog and menu texts written in the code), and
resources/lang/lang_kelvor4_com.ini ("item=German<TAB>English" in its UTF-8 form), and
prints each German text without an English entry, compared without regard to case as the
program does.
Exits with status 1 when something is missing, so a check can run it.

  scripts/lang-missing.py            list missing texts
  scripts/lang-missing.py --stubs    print them as item lines to fill in
  scripts/lang-missing.py --unused   also list entries whose German text is in no strings file
  scripts/lang-missing.py --strings-only   leave the source literals out
"""
import argparse
import glob
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_strings(folder):
    texts = []
    for path in sorted(glob.glob(os.path.join(folder, "*.txt"))):
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\r\n")
                if not line or line.startswith("#"):
                    continue
                ident, sep, text = line.partition("\t")
                if not sep or not ident.strip().isdigit():
                    continue
                texts.append((os.path.basename(path), int(ident), text))
    return texts


LITERAL = re.compile(r'\b(?:uiText|Translate)\(\s*"((?:[^"\\]|\\.)*)"\s*\)')


def read_source_literals(folder):
    texts = []
    for path in sorted(glob.glob(os.path.join(folder, "**", "*.cpp"), recursive=True)):
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                for match in LITERAL.finditer(line):
                    # C escapes become the table's escapes: \n stays "\n" as in the strings files.
                    text = match.group(1).replace('\\"', '"')
                    texts.append((os.path.relpath(path, ROOT), number, text))
    return texts


def read_language_file(path):
    pairs = {}
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            line = line.rstrip("\r\n")
            key, sep, value = line.partition("=")
            if not sep or key.strip().lower() != "item":
                continue
            german, tab, english = value.partition("\t")
            if german and tab and english:
                pairs.setdefault(german.lower(), english)
    return pairs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--strings", default=os.path.join(ROOT, "resources", "strings"))
    parser.add_argument("--lang", default=os.path.join(ROOT, "resources", "lang", "lang_kelvor4_com.ini"))
    parser.add_argument("--stubs", action="store_true", help="print missing texts as item lines")
    parser.add_argument("--unused", action="store_true", help="list entries no strings file uses")
    parser.add_argument("--strings-only", action="store_true", help="leave the source literals out")
    parser.add_argument("--sources", default=os.path.join(ROOT, "src"))
    args = parser.parse_args()

    texts = read_strings(args.strings)
    if not args.strings_only:
        texts += read_source_literals(args.sources)
    pairs = read_language_file(args.lang) if os.path.exists(args.lang) else {}
    missing = []
    seen = set()
    for name, ident, text in texts:
        # Pure numbers and codes need no translation.
        if not any(c.isalpha() for c in text):
            continue
        key = text.lower()
        if key in pairs or key in seen:
            continue
        seen.add(key)
        missing.append((name, ident, text))

    for name, ident, text in missing:
        if args.stubs:
            print(f"item={text}\t")
        else:
            print(f"{name}:{ident}\t{text}")
    if args.unused:
        used = {t.lower() for _, _, t in texts}
        for german in sorted(k for k in pairs if k not in used):
            print(f"unused: {german}")
    if not args.stubs:
        print(f"{len(missing)} of {len(texts)} texts have no English entry", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
