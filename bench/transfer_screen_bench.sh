#!/usr/bin/env bash
# The Transfer tab's cost during a receive: 1 GiB from `lan_bench send`, received once without a screen and once
# with the tab on an offscreen window; prints both lines and the ratio of the rates. Asserts nothing.
#   bash bench/transfer_screen_bench.sh [WORK_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${1:-$root/build-release/transfer-screen-bench}
source "$root/bench/lan_bench/bench_setup.sh"
prepare_bench
cmake --build "$root/build-release" --target bench_transfer_screen >/dev/null
screen_bench="$root/build-release/bench/bench_transfer_screen"
# The runs take turns, so that the disk's wandering rate falls on both alike.
for round in 1 2; do
  sync
  "$screen_bench" --lan-bench "$bench" "$work/payload.bin" | tee -a "$work/headless.jsonl"
  sync
  "$screen_bench" --lan-bench "$bench" --screen "$work/payload.bin" | tee -a "$work/screen.jsonl"
done
jq -s 'map(.rateMBps) | add / length' "$work/headless.jsonl" > "$work/headless.rate"
jq -s 'map(.rateMBps) | add / length' "$work/screen.jsonl" > "$work/screen.rate"
echo "rate with the screen / without: $(jq -n --slurpfile s "$work/screen.rate" --slurpfile h "$work/headless.rate" '$s[0] / $h[0] * 100 | floor')%"
