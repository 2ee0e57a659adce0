#!/usr/bin/env bash
# Renders the program's icon (share/icons/quaxel.svg) into the PNG sizes the
# installation ships beside it (share/icons/quaxel-48.png, quaxel-256.png).
# Run after a change of the drawing and commit the pictures with it; needs
# rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../share/icons"
command -v rsvg-convert > /dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
for size in 48 256; do
  rsvg-convert --width "$size" --height "$size" quaxel.svg --output "quaxel-$size.png"
done
