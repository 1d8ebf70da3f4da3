#!/usr/bin/env bash
# A header of 32 MiB of small fields against both servers, in one stream and in 4 KiB pieces (which end
# inside a field): prints the answer, how much went out before it, and the server's resident memory before,
# at its peak and a second after. A fresh server for every case, on 127.0.0.1; asserts nothing. "cut" means
# the server closed while the stream still came, and the reset took its answer along.
#   bash bench/lan_bench/header_attack_bench.sh [WORK_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=${1:-$root/build-release/header-attack-bench}
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target lan_bench >/dev/null
bench="$build/bench/lan_bench/lan_bench"
rm -rf "$work" && mkdir -p "$work"
server=
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

rss() { awk -v key="$1:" '$1 == key {printf "%.1f", $2 / 1024}' "/proc/$server/status"; }

printf '%-8s %-7s %6s %11s %8s %10s %8s %9s\n' server writes status sent_MiB seconds before_MiB peak_MiB after_MiB
for target in receiver webdrop; do
  for piece in 0 4096; do
    if [[ $target == receiver ]]; then
      "$bench" serve --data "$work/data" --save "$work/save" --port 0 --no-discovery >"$work/out" 2>/dev/null &
      tls=--tls
    else
      "$bench" webdrop --save "$work/save" --mode receive --port 0 >"$work/out" 2>/dev/null &
      tls=
    fi
    server=$!
    for _ in $(seq 100); do [[ -s "$work/out" ]] && break; sleep 0.1; done
    port=$(head -1 "$work/out" | grep -oE '"port":[0-9]+|:[0-9]+/d/' | grep -oE '[0-9]+' | head -1)
    sleep 0.5
    before=$(rss VmRSS)
    result=$("$bench" header-flood --port "$port" $tls --piece "$piece" --path /api/localsend/v2/info)
    sleep 1
    peak=$(rss VmHWM)
    after=$(rss VmRSS)
    kill "$server"; wait "$server" 2>/dev/null || true; server=
    status=$(jq -r 'if .status == 0 then "cut" else .status end' <<<"$result")
    sent=$(jq -r '.sentBytes / 1048576 * 100 | round / 100' <<<"$result")
    seconds=$(jq -r '.seconds * 100 | round / 100' <<<"$result")
    printf '%-8s %-7s %6s %11s %8s %10s %8s %9s\n' "$target" "$([[ $piece == 0 ]] && echo stream || echo 4KiB)" \
      "$status" "$sent" "$seconds" "$before" "$peak" "$after"
  done
done
