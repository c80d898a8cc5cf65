#!/usr/bin/env bash
# Builds the shipped manuals (manual_de.pdf, manual_com.pdf) from source/*.html with Qt's
# text layout and PDF writer. Run it after changing a source page and commit the PDFs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O1 -fPIC "$here/source/render.cpp" -o "$tmp/render" $(pkg-config --cflags --libs Qt6Gui)
for code in de com; do
    title="Zaldero4 – Handbuch"
    [ "$code" = com ] && title="Zaldero4 – Manual"
    QT_QPA_PLATFORM=offscreen "$tmp/render" "$here/source/manual_$code.html" "$here/manual_$code.pdf" "$title"
done
ls -l "$here"/manual_*.pdf
