#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz, apart from the GCC build) and runs all of them at
# once for the given number of seconds each (default 60), starting from the seed corpora in tests/fuzz/corpus.
# Inputs that find new paths collect in build-fuzz/corpus; a crash leaves its input in build-fuzz/crashes and
# fails the run.
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELVAN_FUZZ=ON \
  -DZELVAN_WERROR=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzz_targets

mkdir -p "$build/crashes" "$build/logs"
names=()
pids=()
for seeds in "$root"/tests/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  mkdir -p "$build/corpus/$name"
  UBSAN_OPTIONS=print_stacktrace=1 "$build/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/crashes/$name-" \
    "$build/corpus/$name" "$seeds" >"$build/logs/$name.log" 2>&1 &
  names+=("$name")
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  log="$build/logs/${names[$i]}.log"
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]}: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" || echo done)"
  else
    echo "fuzz: ${names[$i]} FAILED (input in $build/crashes):"
    tail -n 40 "$log"
    failed=1
  fi
done
exit "$failed"
