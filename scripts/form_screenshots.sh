#!/usr/bin/env bash
# PNGs of the main window with its storm-cell report, the replay window at 1024x, the activity graph,
# the about box and the vector map configuration, each from the running program under Xvfb; the
# replay window with its set-up dialog at their first show under a window manager, the activity
# graph of a day with strikes at 06:00 and 20:00, the main window on a 1024x768 desktop in the auto
# mode, and the configuration dialog opened above the storm-cell report.
# Usage: scripts/form_screenshots.sh [OUTDIR] [--binary PATH]   (needs make build first)
set -euo pipefail
exec python3 "$(dirname "$0")/form_screenshots.py" "$@"
