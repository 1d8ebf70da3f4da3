#!/usr/bin/env bash
# Web Drop throughput: curl downloads a 1 GiB staged file from `lan_bench webdrop` and uploads one to it in
# receive mode, on 127.0.0.1. Prints the rates and the server's peak resident memory; asserts nothing.
# Usage: bench/lan_bench/web_drop_bench.sh LAN_BENCH [WORK_DIR]
set -euo pipefail
lan_bench=${1:?usage: web_drop_bench.sh LAN_BENCH [WORK_DIR]}
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/web-drop-bench.XXXXXX")
server=
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

size=$((1024 * 1024 * 1024))
head -c "$size" /dev/urandom >"$work/staged.bin"

# Starts the server in the background and sets $server and $url.
start() {
  coproc LAN_BENCH { exec "$lan_bench" webdrop --port 0 "$@"; }
  server=$LAN_BENCH_PID
  read -r line <&"${LAN_BENCH[0]}"
  url=$(sed -E 's/.*"url":"([^"]+)".*/\1/' <<<"$line")
}

stop() {
  local peak
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$server/status")
  kill -TERM "$server"
  wait "$server" || true
  server=
  echo "$peak"
}

report() { # name bytes seconds peak-kib
  awk -v name="$1" -v bytes="$2" -v seconds="$3" -v peak="$4" 'BEGIN {
    printf "%-10s %6.0f MB/s  (%d MiB in %.2f s, server peak RSS %.1f MiB)\n",
      name, bytes / seconds / 1e6, bytes / 1048576, seconds, peak / 1024 }'
}

start --save "$work/unused" --mode send "$work/staged.bin"
seconds=$(curl -sS -o "$work/downloaded.bin" -w '%{time_total}' "$url/file/file_0")
report download "$size" "$seconds" "$(stop)"
cmp -s "$work/staged.bin" "$work/downloaded.bin" || { echo "download differs" >&2; exit 1; }
rm "$work/downloaded.bin"

start --save "$work/inbox" --mode receive
seconds=$(curl -sS -f -o /dev/null -w '%{time_total}' -H 'X-File-Name: uploaded.bin' \
  -X POST -T "$work/staged.bin" "$url/upload")
report upload "$size" "$seconds" "$(stop)"
cmp -s "$work/staged.bin" "$work/inbox/uploaded.bin" || { echo "upload differs" >&2; exit 1; }

# For scale: the same kind of write (into the page cache, no sync) by dd.
seconds=$( { /usr/bin/time -f '%e' dd if="$work/staged.bin" of="$work/dd.bin" bs=4M status=none; } 2>&1 )
report "dd write" "$size" "$seconds" 0
