#!/usr/bin/env bash
# PNGs of the main window with its storm-cell report, the replay window at 1024x, the activity graph,
# the about box and the vector map configuration, each from the running program under Xvfb.
# Usage: scripts/form_screenshots.sh [OUTDIR] [--binary PATH]   (needs make build first)
set -euo pipefail
exec python3 "$(dirname "$0")/form_screenshots.py" "$@"
