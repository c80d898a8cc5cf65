#!/usr/bin/env bash
# The desktop files validate, and installing puts the menu entry, the software-centre data,
# the icon in every size and the backup file type where desktops look for them.
set -euo pipefail
source_dir="$1"
build_dir="$2"
id=org.zaldero.Zaldero
desktop-file-validate "$source_dir/resources/desktop/$id.desktop"
appstreamcli validate --no-net --pedantic "$source_dir/resources/desktop/$id.metainfo.xml" >/dev/null ||
    appstreamcli validate --no-net "$source_dir/resources/desktop/$id.metainfo.xml"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for f in applications/$id.desktop metainfo/$id.metainfo.xml mime/packages/$id.xml \
    icons/hicolor/scalable/apps/$id.svg; do
    [ -s "$prefix/share/$f" ] || { echo "not installed: share/$f" >&2; exit 1; }
done
for size in 16 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -s "$png" ] || { echo "not installed: $png" >&2; exit 1; }
    # The PNG header holds the width and height at bytes 16-23.
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || { echo "$png is ${w}x${h}, not ${size}x${size}" >&2; exit 1; }
done
# The menu entry names the icon and the file type that the installed files provide.
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop"
grep -q "MimeType=application/x-zaldero-backup;" "$prefix/share/applications/$id.desktop"
grep -q 'type="application/x-zaldero-backup"' "$prefix/share/mime/packages/$id.xml"
grep -q '<glob pattern="\*.bk3"/>' "$prefix/share/mime/packages/$id.xml"
echo "desktop files valid and installed"
