#!/usr/bin/env bash
# Web Drop throughput: curl downloads a 1 GiB staged file from `lan_bench webdrop` and uploads one to it in
# receive mode, on 127.0.0.1. Prints the rates, the server's peak resident memory and the longest time its
# event loop was held up; asserts nothing. A WORK_DIR on a slow or write-through disk shows what that disk
# does to the loop.
#   bash bench/lan_bench/web_drop_bench.sh [WORK_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=${1:-$root/build-release/web-drop-bench}
source "$root/bench/lan_bench/bench_setup.sh"
prepare_bench
server=
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the server in the background and sets $server, $output (its standard output) and $url.
start() {
  coproc LAN_BENCH { exec "$bench" webdrop --port 0 "$@"; }
  server=$LAN_BENCH_PID
  # A copy that outlives the coproc, whose own descriptors go when it exits.
  exec {output}<&"${LAN_BENCH[0]}"
  read -r line <&"$output"
  url=$(sed -E 's/.*"url":"([^"]+)".*/\1/' <<<"$line")
}

# Stops the server and prints its peak resident memory in KiB and its longest loop stall in ms.
stop() {
  local peak line
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$server/status")
  kill -TERM "$server"
  read -r line <&"$output"
  wait "$server" || true
  exec {output}<&-
  server=
  echo "$peak $(sed -E 's/.*"longestLoopStallMs":([0-9.e+-]+).*/\1/' <<<"$line")"
}

report() { # name bytes seconds "peak-kib stall-ms"
  local server_figures=($4)
  awk -v name="$1" -v bytes="$2" -v seconds="$3" -v peak="${server_figures[0]}" -v stall="${server_figures[1]}" 'BEGIN {
    printf "%-10s %6.0f MB/s  (%d MiB in %.2f s, server peak RSS %.1f MiB, longest loop stall %.1f ms)\n",
      name, bytes / seconds / 1e6, bytes / 1048576, seconds, peak / 1024, stall }'
}

start --save "$work/unused" --mode send "$work/payload.bin"
# Into /dev/null, so that a slow WORK_DIR slows only the server's reads; the bytes are compared afterwards.
seconds=$(curl -sS -o /dev/null -w '%{time_total}' "$url/file/file_0")
curl -sS "$url/file/file_0" | cmp -s - "$work/payload.bin" || { echo "download differs" >&2; exit 1; }
report download "$size" "$seconds" "$(stop)"

start --save "$work/save" --mode receive
seconds=$(curl -sS -f -o /dev/null -w '%{time_total}' -H 'X-File-Name: uploaded.bin' \
  -X POST -T "$work/payload.bin" "$url/upload")
report upload "$size" "$seconds" "$(stop)"
cmp -s "$work/payload.bin" "$work/save/uploaded.bin" || { echo "upload differs" >&2; exit 1; }

# For scale: the same kind of write (into the page cache, no sync) by dd.
seconds=$( { /usr/bin/time -f '%e' dd if="$work/payload.bin" of="$work/save/dd.bin" bs=4M status=none; } 2>&1 )
report "dd write" "$size" "$seconds" "0 0"
