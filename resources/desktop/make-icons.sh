#!/usr/bin/env bash
# Renders the program icon's PNG sizes from zaldero.svg (needs rsvg-convert from
# librsvg2-bin). Run it after changing the SVG and commit the PNGs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for size in 16 24 32 48 64 128 256; do
    mkdir -p "$here/icons/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$here/zaldero.svg" -o "$here/icons/${size}x${size}/zaldero.png"
done
