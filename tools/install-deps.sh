#!/usr/bin/env bash
# Installs every Debian package that building, running, testing and benchmarking need.
# Idempotent: packages already present are skipped, so a second run does no network work.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-tools-dev qt6-l10n-tools
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libvulkan-dev libxkbcommon-dev
  libfreetype-dev libfontconfig-dev libfribidi-dev libicu-dev libharfbuzz-dev libmimalloc-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev unicode-data
  fonts-dejavu-core fonts-spleen fonts-terminus-otb xfonts-base
  xfonts-unifont fonts-unifont fonts-misaki fonts-droid-fallback
  fonts-lohit-deva fonts-lohit-beng-bengali fonts-lohit-taml fonts-khmeros fonts-sil-padauk fonts-ddc-uchen
  fonts-noto-color-emoji
  libgif-dev python3 python3-pil netpbm imagemagick gifsicle
  xvfb xauth xdotool x11-apps
  desktop-file-utils man-db groff-base appstream mandoc librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
