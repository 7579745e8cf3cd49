#!/usr/bin/env bash
# Sets up, builds and starts Vyre.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: start Vyre under a virtual display with: xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' $(pwd)/build/program/vyre"
  exit 0
fi
exec build/program/vyre
