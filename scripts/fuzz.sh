#!/usr/bin/env bash
# Builds the libFuzzer programs of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, then runs each for a bounded time
# from its seed inputs in fuzz/corpus/<name>/.
#
#   bash scripts/fuzz.sh                          every target, 20 seconds each
#   bash scripts/fuzz.sh --seconds 600 lif_file   one target for ten minutes
#
# Two targets run at a time (VYRE_FUZZ_JOBS sets how many).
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
    -h|--help) sed -n '2,/^[^#]/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) wanted+=("$1"); shift ;;
  esac
done

flock "$lock" cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVYRE_BUILD_FUZZ=ON -DVYRE_SANITIZERS=address,undefined \
  -DVYRE_BUILD_TESTS=OFF -DVYRE_BUILD_BENCH=OFF >/dev/null
flock "$lock" cmake --build build-fuzz -j2 --target fuzz_targets

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
jobs="${VYRE_FUZZ_JOBS:-2}" # targets fuzzed at the same time, one core each

# Runs one target; its log is build-fuzz/<name>.log and its verdict
# build-fuzz/<name>.status ("ok" or "failed").
fuzz_one() {
  local name="$1" program="$2"
  local work="build-fuzz/corpus/$name" log="build-fuzz/$name.log"
  mkdir -p "$work" build-fuzz/artifacts
  # -rss_limit_mb and -malloc_limit_mb: an input that makes a reader take more
  # memory than this is a finding, as is one input running over -timeout.
  if "$program" -max_total_time="$seconds" -rss_limit_mb=2560 -malloc_limit_mb=2048 -timeout=25 \
       -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$name-" "$work" "fuzz/corpus/$name" \
       > "$log" 2>&1; then
    echo ok > "build-fuzz/$name.status"
    echo "fuzz: $name: $(grep -E '^Done ' "$log" || echo done)"
  else
    echo failed > "build-fuzz/$name.status"
    echo "fuzz: $name FAILED; the end of build-fuzz/$name.log:" >&2
    tail -n 60 "$log" >&2
  fi
}

names=()
while read -r name program; do
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " == *" $name "* ]]; then
    continue
  fi
  names+=("$name")
  rm -f "build-fuzz/$name.status"
  if [ ! -d "fuzz/corpus/$name" ]; then
    echo "fuzz: $name has no seed folder fuzz/corpus/$name" >&2
    echo failed > "build-fuzz/$name.status"
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  echo "fuzz: $name for ${seconds}s"
  fuzz_one "$name" "$program" &
done < build-fuzz/fuzz_targets.txt
wait

if [ ${#wanted[@]} -gt 0 ] && [ ${#names[@]} -eq 0 ]; then
  echo "fuzz: no target named ${wanted[*]}; the targets are: $(cut -d' ' -f1 build-fuzz/fuzz_targets.txt | tr '\n' ' ')" >&2
  exit 2
fi
failed=()
for name in "${names[@]}"; do
  [ "$(cat "build-fuzz/$name.status" 2>/dev/null)" = ok ] || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: FAILED: ${failed[*]} (logs: build-fuzz/<name>.log, inputs: build-fuzz/artifacts/)" >&2
  exit 1
fi
echo "fuzz: all ${#names[@]} targets ran clean"
