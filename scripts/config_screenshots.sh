#!/usr/bin/env bash
# One PNG of each page of the configuration dialog in the running program under Xvfb:
# OUTDIR/config-1.png (Map graphics) .. OUTDIR/config-9.png (Ranging), in tab order.
# Usage: scripts/config_screenshots.sh [OUTDIR]   (needs make build first)
set -euo pipefail
out="${1:-screenshots}"
mkdir -p "$out"
# Ctrl+C is the "Configuration" menu item; Ctrl+Tab moves to the next visible tab.
exec "$(dirname "$0")/screenshot.sh" "$out/config.png" --wait 6 --key ctrl+c \
  --window "Zarvane configuration options" --pages 9 --page-key ctrl+Tab
