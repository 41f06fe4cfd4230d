#!/usr/bin/env bash
# A PNG of the running program's main window under Xvfb, fed by a serial detector on a pseudo-terminal.
# Usage: scripts/screenshot.sh OUT.png [options]   (scripts/screenshot.sh --help lists them)
set -euo pipefail
exec python3 "$(dirname "$0")/screenshot.py" "$@"
