#!/usr/bin/env bash
# Builds the libFuzzer programs of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, then runs each for a bounded time
# from its seed inputs in fuzz/corpus/<name>/.
#
#   bash scripts/fuzz.sh                          every target, 20 seconds each
#   bash scripts/fuzz.sh --seconds 600 lif_file   one target for ten minutes
#
# Inputs the fuzzer finds go to build-fuzz/corpus/<name>/ (the seeds in the
# repository stay as they are); an input that crashes is saved as
# build-fuzz/artifacts/<name>-crash-... and replays with
#   build-fuzz/fuzz/<name>_fuzz build-fuzz/artifacts/<name>-crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
lock="${VYRE_BUILD_LOCK:-/tmp/vyre-build.lock}"

seconds=20
wanted=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) wanted+=("$1"); shift ;;
  esac
done

flock "$lock" cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVYRE_BUILD_FUZZ=ON -DVYRE_SANITIZERS=address,undefined \
  -DVYRE_BUILD_TESTS=OFF -DVYRE_BUILD_BENCH=OFF >/dev/null
flock "$lock" cmake --build build-fuzz -j2 --target fuzz_targets

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
ran=0
while read -r name program; do
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " == *" $name "* ]]; then
    continue
  fi
  seeds="fuzz/corpus/$name"
  if [ ! -d "$seeds" ]; then
    echo "fuzz: $name has no seed folder $seeds" >&2
    failed+=("$name")
    continue
  fi
  work="build-fuzz/corpus/$name"
  mkdir -p "$work" build-fuzz/artifacts
  echo "fuzz: $name for ${seconds}s"
  ran=$((ran + 1))
  # -rss_limit_mb and -malloc_limit_mb: an input that makes a reader take more
  # memory than this is a finding, as is one input running over -timeout.
  if ! "$program" -max_total_time="$seconds" -rss_limit_mb=2560 -malloc_limit_mb=2048 -timeout=25 \
       -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$name-" "$work" "$seeds" \
       > "build-fuzz/$name.log" 2>&1; then
    tail -n 60 "build-fuzz/$name.log" >&2
    failed+=("$name")
  else
    grep -E '^stat::number_of_executed_units|^Done ' "build-fuzz/$name.log" || true
  fi
done < build-fuzz/fuzz_targets.txt

if [ ${#wanted[@]} -gt 0 ] && [ "$ran" -eq 0 ] && [ ${#failed[@]} -eq 0 ]; then
  echo "fuzz: no target named ${wanted[*]}; the targets are: $(cut -d' ' -f1 build-fuzz/fuzz_targets.txt | tr '\n' ' ')" >&2
  exit 2
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FAILED: ${failed[*]} (logs: build-fuzz/<name>.log, inputs: build-fuzz/artifacts/)" >&2
  exit 1
fi
echo "fuzz: all targets ran clean"
