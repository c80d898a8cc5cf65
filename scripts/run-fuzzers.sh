#!/usr/bin/env bash
# Runs every libFuzzer target for a while, each on its own corpus folder.
set -euo pipefail
dir="${1:-build-fuzz}"
seconds="${2:-60}"
for f in "$dir"/fuzz/*; do
    [ -x "$f" ] && [ -f "$f" ] || continue
    name=$(basename "$f")
    corpus="$dir/corpus/$name"
    mkdir -p "$corpus"
    seeds="fuzz/seeds/$name"
    echo "== $name ($seconds s)"
    if [ -d "$seeds" ]; then
        "$f" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" "$seeds"
    else
        "$f" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus"
    fi
done
