#!/usr/bin/env bash
# Sets up and builds Vyre, then runs the whole test suite through CTest. Window
# tests need an X display, so everything runs under a virtual one. -noreset keeps
# that display from restarting whenever its last client leaves, which would
# refuse the next test's connection for a moment.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build --output-on-failure -j2 --timeout 600
