#!/usr/bin/env bash
# Sending throughput, printed beside the machine's limit L (bench/lan_bench/bench_setup.sh); asserts
# nothing:
#  - curl and `lan_bench send` each upload the same 1 GiB file to one `lan_bench serve` (prepare-upload,
#    then upload, timed together);
#  - `lan_bench loop` with one 1 GiB file, with 2000 files of 16 KiB, and with 8 files of 16 MiB to 3
#    receivers.
#   bash bench/lan_bench/send_bench.sh [WORK_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=${1:-$root/build-release/send-bench}
source "$root/bench/lan_bench/bench_setup.sh"
prepare_bench
machine_limit
start_serve
trap 'kill -TERM "$serve" 2>/dev/null || true' EXIT

prepare=$(jq -nc --argjson size "$size" '{info: {alias: "curl", version: "2.1", deviceModel: "linux", deviceType: "desktop",
  fingerprint: "curl", port: 53317, protocol: "https", download: false},
  files: {f: {id: "f", fileName: "curl.bin", size: $size, fileType: "application/octet-stream"}}}')
curl_upload() { # prints the rate in MB/s of curl's prepare-upload and upload
  local start end answer session token
  start=$(date +%s.%N)
  answer=$(curl -sk -H 'Content-Type: application/json' --data-binary "$prepare" "$base/prepare-upload")
  session=$(jq -r .sessionId <<<"$answer")
  token=$(jq -r .files.f <<<"$answer")
  curl -sk -o /dev/null -X POST -T "$work/payload.bin" -H 'Content-Type: application/octet-stream' \
    "$base/upload?sessionId=$session&fileId=f&token=$token"
  end=$(date +%s.%N)
  rm -f "$work/save/curl.bin"
  awk -v n="$size" -v s="$start" -v e="$end" 'BEGIN {printf "%.0f", n / (e - s) / 1e6}'
}
send_upload() { # prints the rate in MB/s of lan_bench send, "=" and whether the stored file is identical
  local line
  line=$("$bench" send --to "127.0.0.1:$port" --fingerprint "$fingerprint" "$work/payload.bin" || true)
  jq -r --argjson n "$size" '$n / .seconds / 1e6 | floor' <<<"$line" | tr -d '\n'
  cmp -s "$work/payload.bin" "$work/save/payload.bin" && echo "=identical" || echo "=DIFFERENT"
  rm -f "$work/save/payload.bin"
}
# The disk's rate wanders from run to run: the two take turns, three rounds each.
curl_rates=()
send_rates=()
# Each starts with no dirty pages left from the one before.
for _ in 1 2 3; do
  sync
  curl_rates+=("$(curl_upload)")
  sync
  send_rates+=("$(send_upload)")
done
kill -TERM "$serve"
wait "$serve" || true
trap - EXIT
rm -f "$work/payload.bin"

percent() { awk -v r="$1" -v l="$limit" 'BEGIN {printf "%.0f", 100 * r / l}'; }
echo "AES-128-GCM ${aes} MB/s, SHA-256 ${sha} MB/s -> TLS+hash ${crypto} MB/s"
echo "dd 1 GiB: ${disk} MB/s with fsync, ${disk_cached} MB/s into the page cache; L = ${limit} MB/s"
echo "curl to serve, three rounds: ${curl_rates[*]} MB/s"
echo "lan_bench send to serve, three rounds (MB/s=stored file): ${send_rates[*]}"
cd "$work"
for run in "" "--size 16384 --files 2000" "--size 16777216 --files 8 --targets 3"; do
  sync
  # shellcheck disable=SC2086 # the options are meant to split
  line=$("$bench" loop $run)
  echo "lan_bench loop ${run:-(1 GiB)}: $(jq -r '.MBps | floor' <<<"$line") MB/s = $(percent "$(jq -r '.MBps' <<<"$line")") % of L; $line"
done
