#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, but only
# those that are missing, so a warm machine pays nothing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkgconf
    qt6-base-dev libpoppler-qt6-dev poppler-utils qpdf
    libcurl4-openssl-dev libsecret-1-dev libsodium-dev libexpat1-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 openssl python3
    fonts-liberation fonts-dejavu-core fonts-fork-awesome
    xvfb xauth imagemagick xdg-utils
    gnome-keyring dbus-daemon
    desktop-file-utils appstream
    qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "error: packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
