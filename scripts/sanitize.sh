#!/usr/bin/env bash
# Builds every test program that needs no display (the engine tests and the
# command-line tests) with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan, with clang, and runs them. Any sanitizer report fails its test.
# Window tests are not part of it; to run one by hand, build its program in
# build-asan and start it under xvfb-run with the LSAN_OPTIONS below (Qt's
# D-Bus thread needs the suppression file). Builds wait for
# /tmp/vyre-build.lock, so that several builds on one machine take turns.
set -euo pipefail
cd "$(dirname "$0")/.."
lock="${VYRE_BUILD_LOCK:-/tmp/vyre-build.lock}"

flock "$lock" cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVYRE_SANITIZERS=address,undefined -DVYRE_BUILD_BENCH=OFF >/dev/null
flock "$lock" cmake --build build-asan -j2 --target engine_tests vyre-cli

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
# Not run here: the window test programs (not built; CTest lists them as
# <name>_NOT_BUILT) and tests that measure a program's peak memory, which the
# sanitizer's shadow memory and quarantine make meaningless.
skip='_NOT_BUILT$'
skip+='|^cli\.Ca3dCli\.TheStartCopyIsKeptOnlyForSaveStart$'
ctest --test-dir build-asan --output-on-failure -j2 --timeout 900 -LE window -E "$skip"
