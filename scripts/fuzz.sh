#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build folder build-fuzz) and runs
# each for a while from its seeds, printing how many inputs each one ran.
#   bash scripts/fuzz.sh            20 s per target (what the test command runs)
#   bash scripts/fuzz.sh 3600       an hour per target
#   bash scripts/fuzz.sh 600 exif_fuzzer   one target
# New inputs that raise coverage land in build-fuzz/corpus/<target>/, crashes
# in build-fuzz/crashes/; the seeds in fuzz/corpus stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
only=${2:-}
build_dir=${ZANDEL_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZANDEL_FUZZ=ON \
  -DZANDEL_BUILD_TESTS=OFF -DZANDEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target fuzzers --parallel "${ZANDEL_JOBS:-$(nproc)}"
mkdir -p "$build_dir/crashes"
# Library leaks at exit (fontconfig, glib) are not the readers' faults.
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export QT_QPA_PLATFORM=offscreen
status=0
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  if [ -n "$only" ] && [ "$only" != "$target" ]; then continue; fi
  corpus="$build_dir/corpus/$target"
  mkdir -p "$corpus"
  log="$build_dir/$target.log"
  if "$build_dir/bin/$target" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 -timeout=25 \
    -artifact_prefix="$build_dir/crashes/$target-" "$corpus" "$seeds" >"$log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "fuzz $target: ${runs:-?} executions in ${seconds}s, no failure"
  else
    echo "fuzz $target: FAILED (see $log and $build_dir/crashes/)"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status
