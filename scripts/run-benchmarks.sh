#!/usr/bin/env bash
# Runs every benchmark binary of a Release build and prints the figures.
set -euo pipefail
dir="${1:-build-bench}"
for b in "$dir"/bench/*; do
    [ -x "$b" ] && [ -f "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
done
