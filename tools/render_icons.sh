#!/usr/bin/env bash
# Renders the icon's PNG sizes into dist/icons/. The sizes below 128 have drawings of their own
# with each LED on whole pixels, since the scalable drawing scaled down blurs its LEDs together.
set -euo pipefail
cd "$(dirname "$0")/../dist"
for size in 16 32 48 128; do
  source=marquell.svg
  [ -f "marquell-$size.svg" ] && source="marquell-$size.svg"
  rsvg-convert --width "$size" --height "$size" "$source" --output "icons/marquell-$size.png"
done
