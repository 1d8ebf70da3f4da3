#!/usr/bin/env bash
# The program under Xvfb with the software renderer, in a network namespace of its own: the time from process
# start to the first drawn frame, the resident memory when idle after 10 s, and the peak while it receives a
# 1 GiB file (uploaded with curl, accepted by its auto-accept rule). Prints figures only; asserts nothing.
#   bash bench/program_bench.sh [WORK_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${1:-$root/build-release/program-bench}
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target zelvan_ondrix >/dev/null
rm -rf "$work" && mkdir -p "$work/home/.zelvan-ondrix"
size=$((1024 * 1024 * 1024))
head -c "$size" /dev/urandom > "$work/payload.bin"
printf '{"autoAcceptMode":"all"}' > "$work/home/.zelvan-ondrix/settings.json"

export BENCH_PROGRAM="$build/host/zelvan_ondrix" BENCH_WORK="$work" BENCH_SIZE="$size"
unshare --map-root-user --net sh -c 'ip link set lo up; exec xvfb-run -a -s "-screen 0 1920x1200x24" bash -s' <<'INNER'
set -euo pipefail
rss() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
start=$(date +%s%N)
HOME="$BENCH_WORK/home" QT_QUICK_BACKEND=software "$BENCH_PROGRAM" 2> "$BENCH_WORK/program.log" &
program=$!
until grep -q "first frame drawn" "$BENCH_WORK/program.log"; do
  kill -0 "$program" 2>/dev/null || { cat "$BENCH_WORK/program.log"; exit 1; }
  sleep 0.01
done
frame=$(( ($(date +%s%N) - start) / 1000000 ))
echo "first frame: ${frame} ms after the process was started ($(grep -o 'first frame drawn [0-9]* ms' "$BENCH_WORK/program.log" | grep -o '[0-9]*') ms by the program's own clock; goal 1500 ms)"
sleep 10
echo "resident memory when idle after 10 s: $(rss "$program") MiB (goal under 150 MiB)"

base=https://127.0.0.1:53317/api/localsend/v2
prepare=$(jq -nc --argjson size "$BENCH_SIZE" '{info: {alias: "bench", version: "2.1", deviceModel: "linux",
  deviceType: "desktop", fingerprint: "bench", port: 53317, protocol: "https", download: false},
  files: {f: {id: "f", fileName: "payload.bin", size: $size, fileType: "application/octet-stream"}}}')
answer=$(curl -sk -H 'Content-Type: application/json' --data-binary "$prepare" "$base/prepare-upload")
session=$(jq -r .sessionId <<<"$answer")
token=$(jq -r .files.f <<<"$answer")
peak=0
curl -sk -o /dev/null -X POST -T "$BENCH_WORK/payload.bin" -H 'Content-Type: application/octet-stream' \
  -w '%{http_code} %{time_total}' "$base/upload?sessionId=$session&fileId=f&token=$token" > "$BENCH_WORK/upload.txt" &
upload=$!
while kill -0 "$upload" 2>/dev/null; do
  now=$(rss "$program"); peak=$(awk -v a="$peak" -v b="$now" 'BEGIN {print (b > a ? b : a)}')
  sleep 0.2
done
read -r status seconds < "$BENCH_WORK/upload.txt" || true  # curl writes no final newline
echo "receiving 1 GiB: HTTP ${status} in ${seconds} s, $(awk -v n="$BENCH_SIZE" -v t="$seconds" 'BEGIN {printf "%.0f", n / t / 1e6}') MB/s; resident memory peak ${peak} MiB (sampled every 0.2 s), $(rss "$program") MiB after"
kill -TERM "$program"; wait "$program" || true
INNER
