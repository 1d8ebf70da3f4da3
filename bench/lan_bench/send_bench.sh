#!/usr/bin/env bash
# Sending throughput, printed beside the machine's limit L (bench/lan_bench/machine_limit.sh); asserts
# nothing:
#  - curl and `lan_bench send` each upload the same 1 GiB file to one `lan_bench serve` (prepare-upload,
#    then upload, timed together);
#  - `lan_bench loop` with one 1 GiB file, with 2000 files of 16 KiB, and with 8 files of 16 MiB to 3
#    receivers.
#   bash bench/lan_bench/send_bench.sh [WORK_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=${1:-$root/build-release/send-bench}
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target lan_bench >/dev/null
bench="$build/bench/lan_bench/lan_bench"

rm -rf "$work" && mkdir -p "$work/save"
size=$((1024 * 1024 * 1024))
head -c "$size" /dev/urandom > "$work/payload.bin"
source "$root/bench/lan_bench/machine_limit.sh"
machine_limit "$work/save"

"$bench" serve --data "$work/data" --save "$work/save" --port 0 --accept all --no-discovery \
  > "$work/serve.out" 2> "$work/serve.err" &
serve=$!
trap 'kill -TERM "$serve" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [[ -s "$work/serve.out" ]] && break; sleep 0.1; done
port=$(head -1 "$work/serve.out" | jq -r .port)
fingerprint=$(head -1 "$work/serve.out" | jq -r .fingerprint)
base="https://127.0.0.1:$port/api/localsend/v2"

prepare=$(jq -nc --argjson size "$size" '{info: {alias: "curl", version: "2.1", deviceModel: "linux", deviceType: "desktop",
  fingerprint: "curl", port: 53317, protocol: "https", download: false},
  files: {f: {id: "f", fileName: "curl.bin", size: $size, fileType: "application/octet-stream"}}}')
start=$(date +%s.%N)
answer=$(curl -sk -H 'Content-Type: application/json' --data-binary "$prepare" "$base/prepare-upload")
session=$(jq -r .sessionId <<<"$answer")
token=$(jq -r .files.f <<<"$answer")
status=$(curl -sk -o /dev/null -X POST -T "$work/payload.bin" -H 'Content-Type: application/octet-stream' \
  -w '%{http_code}' "$base/upload?sessionId=$session&fileId=f&token=$token")
end=$(date +%s.%N)
curl_rate=$(awk -v n="$size" -v s="$start" -v e="$end" 'BEGIN {printf "%.0f", n / (e - s) / 1e6}')
rm -f "$work/save/curl.bin"

send=$("$bench" send --to "127.0.0.1:$port" --fingerprint "$fingerprint" "$work/payload.bin" || true)
send_rate=$(jq -r --argjson n "$size" '$n / .seconds / 1e6 | floor' <<<"$send")
identical=$(cmp -s "$work/payload.bin" "$work/save/payload.bin" && echo yes || echo no)
kill -TERM "$serve"
wait "$serve" || true
trap - EXIT
rm -f "$work/payload.bin" "$work/save/payload.bin"

percent() { awk -v r="$1" -v l="$limit" 'BEGIN {printf "%.0f", 100 * r / l}'; }
echo "AES-128-GCM ${aes} MB/s, SHA-256 ${sha} MB/s -> TLS+hash ${crypto} MB/s"
echo "dd 1 GiB: ${disk} MB/s with fsync, ${disk_cached} MB/s into the page cache; L = ${limit} MB/s"
echo "curl to serve: HTTP ${status}, ${curl_rate} MB/s = $(percent "$curl_rate") % of L"
echo "lan_bench send to serve: ${send_rate} MB/s = $(percent "$send_rate") % of L, stored file identical: ${identical}; ${send}"
cd "$work"
for run in "" "--size 16384 --files 2000" "--size 16777216 --files 8 --targets 3"; do
  # shellcheck disable=SC2086 # the options are meant to split
  line=$("$bench" loop $run)
  echo "lan_bench loop ${run:-(1 GiB)}: $(jq -r '.MBps | floor' <<<"$line") MB/s = $(percent "$(jq -r '.MBps' <<<"$line")") % of L; $line"
done
