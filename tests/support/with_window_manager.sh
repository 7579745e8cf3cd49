#!/bin/sh
# Runs a window test program on a virtual display of its own, of the size
# given, with openbox managing its windows:
#   with_window_manager.sh WIDTHxHEIGHT PROGRAM [ARGUMENTS...]
# Exits 77 (skipped) when xvfb-run or openbox is missing.
size="$1"
shift
command -v xvfb-run >/dev/null 2>&1 || exit 77
command -v openbox >/dev/null 2>&1 || exit 77
exec xvfb-run -a -s "-screen 0 ${size}x24 -noreset" sh -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  # Wait until openbox has taken the display (at most five seconds).
  tries=0
  while [ $tries -lt 50 ]; do
    if command -v xprop >/dev/null 2>&1; then
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    else
      sleep 1; break
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  QT_QPA_PLATFORM=xcb VYRE_EXPECT_WINDOW_MANAGER=1 "$@"
  status=$?
  kill $wm 2>/dev/null
  wait $wm 2>/dev/null
  exit $status
' with_window_manager "$@"
