#!/usr/bin/env python3
"""Lists the German texts of the string table that the language files lack.

Reads every resources/strings/*.txt (id<TAB>text), the German literals the sources pass to
uiText("...") and Translate("...") (dialog and menu texts written in the code), and every
resources/lang/lang_kelvor4_<code>.ini ("item=German<TAB>translation" in its UTF-8 form), and
prints, per language file, each German text without an entry, compared without regard to case
as the program does.
Exits with status 1 when something is missing, so a check can run it.

  scripts/lang-missing.py            list missing texts of every language file
  scripts/lang-missing.py --lang resources/lang/lang_kelvor4_pl.ini   only this file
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


# uiText("...")/Translate("...") with one literal or adjacent literals over several lines, and
# the command tables of the views' menus: {Command::X, "text"} or {Command::X, "text", "tip"}.
LITERAL = re.compile(r'\b(?:uiText|Translate)\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\)')
COMMAND = re.compile(r'\{\s*Command::\w+\s*,\s*"((?:[^"\\]|\\.)*)"(?:\s*,\s*"((?:[^"\\]|\\.)*)")?')
PIECE = re.compile(r'"((?:[^"\\]|\\.)*)"')


def read_source_literals(folder):
    texts = []
    for path in sorted(glob.glob(os.path.join(folder, "**", "*.cpp"), recursive=True)):
        with open(path, encoding="utf-8", errors="replace") as f:
            source = f.read()
        found = [(m.start(), "".join(PIECE.findall(m.group(1)))) for m in LITERAL.finditer(source)]
        for m in COMMAND.finditer(source):
            found += [(m.start(), g) for g in m.groups() if g is not None]
        for start, body in found:
            # C escapes become the table's escapes: \n stays "\n" as in the strings files.
            text = body.replace('\\"', '"')
            texts.append((os.path.relpath(path, ROOT), source.count("\n", 0, start) + 1, text))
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
    parser.add_argument("--lang", help="one language file (default: every lang_kelvor4_*.ini)")
    parser.add_argument("--stubs", action="store_true", help="print missing texts as item lines")
    parser.add_argument("--unused", action="store_true", help="list entries no strings file uses")
    parser.add_argument("--strings-only", action="store_true", help="leave the source literals out")
    parser.add_argument("--sources", default=os.path.join(ROOT, "src"))
    args = parser.parse_args()

    texts = read_strings(args.strings)
    if not args.strings_only:
        texts += read_source_literals(args.sources)
    if args.lang:
        files = [args.lang]
    else:
        files = sorted(glob.glob(os.path.join(ROOT, "resources", "lang", "lang_kelvor4_*.ini")))
        files = [f for f in files if not f.endswith("_de.ini")]
    status = 0
    for path in files:
        if report(path, texts, args):
            status = 1
    return status


def report(path, texts, args):
    pairs = read_language_file(path) if os.path.exists(path) else {}
    name = os.path.basename(path)
    missing = []
    seen = set()
    for source, ident, text in texts:
        # Pure numbers and codes need no translation.
        if not any(c.isalpha() for c in text):
            continue
        key = text.lower()
        if key in pairs or key in seen:
            continue
        seen.add(key)
        missing.append((source, ident, text))

    for source, ident, text in missing:
        if args.stubs:
            print(f"item={text}\t")
        else:
            print(f"{name}: {source}:{ident}\t{text}")
    if args.unused:
        used = {t.lower() for _, _, t in texts}
        for german in sorted(k for k in pairs if k not in used):
            print(f"{name}: unused: {german}")
    if not args.stubs:
        print(f"{name}: {len(missing)} of {len(texts)} texts have no entry", file=sys.stderr)
    return bool(missing)


if __name__ == "__main__":
    sys.exit(main())
