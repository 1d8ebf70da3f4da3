#!/usr/bin/env bash
# Receiving throughput: curl uploads a 1 GiB file to `lan_bench serve` (prepare-upload, then upload) and
# the figures are printed beside the machine's limit L, the smaller of the TLS-and-hash rate
# 1/(1/AES-128-GCM + 1/SHA-256) from `openssl speed -evp` and the rate of dd writing a fresh 1 GiB file
# into the same folder. Prints figures only; asserts nothing.
#   bash bench/lan_bench/receive_bench.sh [WORK_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=${1:-$root/build-release/receive-bench}
source "$root/bench/lan_bench/bench_setup.sh"
prepare_bench
machine_limit
start_serve
if [[ -n "${PERF_OUT:-}" ]]; then perf record -g -o "$PERF_OUT" -p "$serve" 2>/dev/null & perf=$!; sleep 0.5; fi

prepare=$(jq -nc --argjson size "$size" '{info: {alias: "bench", version: "2.1", deviceModel: "linux", deviceType: "desktop",
  fingerprint: "bench", port: 53317, protocol: "https", download: false},
  files: {f: {id: "f", fileName: "payload.bin", size: $size, fileType: "application/octet-stream"}}}')
answer=$(curl -sk -H 'Content-Type: application/json' --data-binary "$prepare" "$base/prepare-upload")
session=$(jq -r .sessionId <<<"$answer")
token=$(jq -r .files.f <<<"$answer")
result=$(curl -sk -o /dev/null -X POST -T "$work/payload.bin" -H 'Content-Type: application/octet-stream' \
  -w '%{http_code} %{time_total}' "$base/upload?sessionId=$session&fileId=f&token=$token")
if [[ -n "${PERF_OUT:-}" ]]; then kill -INT "$perf"; wait "$perf" || true; fi
ticks=$(getconf CLK_TCK)
cpu=$(for task in /proc/$serve/task/*; do
  awk -v t="$ticks" -v name="$(cat "$task/comm")" '{printf "%s %.2f s, ", name, ($14 + $15) / t}' "$task/stat"
done)
rss=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$serve/status")
kill -TERM "$serve"
wait "$serve" && serve_exit=0 || serve_exit=$?

read -r status seconds <<<"$result"
rate=$(awk -v n="$size" -v t="$seconds" 'BEGIN {printf "%.0f", n / t / 1e6}')
identical=$(cmp -s "$work/payload.bin" "$work/save/payload.bin" && echo yes || echo no)
echo "AES-128-GCM ${aes} MB/s, SHA-256 ${sha} MB/s -> TLS+hash ${crypto} MB/s"
echo "dd 1 GiB into the save folder: ${disk} MB/s with fsync, ${disk_cached} MB/s into the page cache"
echo "L = ${limit} MB/s; 80 % of L = $(( limit * 8 / 10 )) MB/s"
echo "upload: HTTP ${status}, ${seconds} s, ${rate} MB/s = $(awk -v r="$rate" -v l="$limit" 'BEGIN {printf "%.0f", 100 * r / l}') % of L; stored file identical: ${identical}"
echo "receiver peak resident memory: ${rss} MiB; CPU by thread: ${cpu%, }; exit code on SIGTERM: ${serve_exit}"
rm -f "$work/payload.bin" "$work/save/payload.bin"
