#!/usr/bin/env bash
# Sets up and builds Vyre in build/ (the same build scripts/run.sh uses, so
# the two commands never rebuild each other's objects), then runs:
#   1. the whole test suite through CTest. Window tests need an X display, so
#      everything runs under a virtual one. -noreset keeps that display from
#      restarting whenever its last client leaves, which would refuse the next
#      test's connection for a moment;
#   2. the whole suite again, built with clang, AddressSanitizer and
#      UndefinedBehaviorSanitizer and warnings as errors (scripts/sanitize.sh,
#      build-asan/), window and OpenGL paths included;
#   3. a short run of every fuzz target (scripts/fuzz.sh, build-fuzz/).
# Each step runs even when an earlier one failed; the exit status is non-zero
# when any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

failed=()
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build --output-on-failure -j2 --timeout 600 || failed+=("tests")
bash scripts/sanitize.sh || failed+=("sanitizer tests")
bash scripts/fuzz.sh --seconds "${VYRE_FUZZ_SECONDS:-20}" || failed+=("fuzzing")

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "All tests, sanitizer tests and fuzz runs passed."
