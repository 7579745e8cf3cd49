#!/usr/bin/env bash
# Builds every program and test with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan (warnings are errors here: this is
# the test command's own build folder, so scripts/run.sh and scripts/test.sh
# can share build/ unchanged), then runs the whole suite under a virtual
# display: the engine and command-line tests, the window tests and the
# pictures vyre-cli renders through OpenGL. Any sanitizer report fails its
# test. Builds wait for /tmp/vyre-build.lock, so that several builds on one
# machine take turns.
set -euo pipefail
cd "$(dirname "$0")/.."
lock="${VYRE_BUILD_LOCK:-/tmp/vyre-build.lock}"

export CCACHE_BASEDIR="$PWD"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
flock "$lock" cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVYRE_SANITIZERS=address,undefined -DVYRE_BUILD_BENCH=OFF \
  -DVYRE_WERROR=ON "${launcher[@]}" >/dev/null
flock "$lock" cmake --build build-asan -j2

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:suppressions=$PWD/scripts/asan-suppressions.txt"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export QT_QPA_PLATFORM=xcb
# Mesa's software OpenGL driver is loaded with the first GL context and
# unloaded at exit, before the leak check runs: the blocks it keeps for the
# life of the process then look leaked, with no module left to name them.
# Loading it from the start keeps it, and so its own allocations, in view.
# (Only the tests get it, not the virtual display.)
preload=()
gl_driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
if [ -n "$gl_driver" ]; then
  preload=(env "LD_PRELOAD=$gl_driver${LD_PRELOAD:+:$LD_PRELOAD}")
fi
# Not run here: tests that measure or cap a program's memory, which the
# sanitizer's shadow memory and quarantine make meaningless.
skip='^cli\.Ca3dCli\.TheStartCopyIsKeptOnlyForSaveStart$|^cli\.Flock25dCli\.ADumpLargerThanMemoryIsStreamed$|^flock3d\.FlightState\.MemoryStaysInProportionToTheText$'
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  "${preload[@]}" ctest --test-dir build-asan --output-on-failure -j2 --timeout 900 -E "$skip"
