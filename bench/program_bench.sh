#!/usr/bin/env bash
# The program as a person runs it, before and after a change, in one run: each figure is taken for a baseline
# program and for this tree's program, one after the other, and printed side by side. Each program runs
# under Xvfb in a network namespace of its own, in the default renderer (Qt Quick on OpenGL, Mesa's
# llvmpipe here) and in the software renderer (QT_QUICK_BACKEND=software):
#   - the time from process start to the first drawn frame;
#   - resident memory when idle 10 s after the first frame: anonymous and file-backed (smaps_rollup);
#   - CPU when idle on each tab (Transfer, Web Drop, History, Settings), reached by a real click (xdotool);
#   - with 200 records in "history.json": memory on the Transfer tab, then on the History tab, and the CPU
#     there;
#   - receiving a 1 GiB file (uploaded with curl, accepted by the auto-accept rule): rate and memory peak;
#   - receiving 10,000 files of 16 KiB from `lan_bench send`, beside `lan_bench serve` (program_many_files.sh).
# Prints figures only; asserts nothing.
#   bash bench/program_bench.sh [BASELINE] [WORK_DIR]
# BASELINE is a git revision, built in build-release/baseline-build from a worktree that `git worktree add`
# puts in build-release/baseline-src, or the path of a zelvan_ondrix program built elsewhere (default: main).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
baseline=${1:-main}
build="$root/build-release"
work=${2:-$build/program-bench}
flags=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAN_BUILD_TESTS=OFF)

# A release build of the tree in `source` into `into` (the program and any other targets named); the
# program it made is printed.
build_program() {
  local source=$1 into=$2
  shift 2
  cmake -S "$source" -B "$into" "${flags[@]}" >/dev/null
  cmake --build "$into" --parallel "$(nproc)" --target zelvan_ondrix "$@" >/dev/null
  echo "$into/host/zelvan_ondrix"
}

# lan_bench serves as the engine alone beside the program in the many-files figure.
after=$(build_program "$root" "$build" lan_bench)
if [[ -x $baseline && ! -d $baseline ]]; then
  before=$(realpath "$baseline")
else
  revision=$(git -C "$root" rev-parse --verify "$baseline^{commit}")
  source="$build/baseline-src"
  if [[ ! -d $source ]]; then
    git -C "$root" worktree add --detach "$source" "$revision" >/dev/null 2>&1
  else
    git -C "$source" checkout --quiet --detach "$revision"
  fi
  before=$(build_program "$source" "$build/baseline-build")
fi
echo "before: $before ($baseline)"
echo "after:  $after (this tree, $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD || echo ', with uncommitted changes'))"

rm -rf "$work" && mkdir -p "$work"
size=$((1024 * 1024 * 1024))
head -c "$size" /dev/urandom > "$work/payload.bin"
# 200 records, the most the history keeps, in the form the coordinator writes them.
jq -nc '[range(200) as $i | {id: "bench-\($i)", direction: (if $i % 2 == 0 then "receive" else "send" end),
  peerAlias: "Peer \($i % 7)", peerFingerprint: "fp\($i % 7)", peerDeviceType: "desktop",
  fileCount: ($i % 5 + 1), totalBytes: ($i * 123457 + 2048), primaryName: "file-\($i).jpg",
  savedPaths: ["/tmp/nowhere/file-\($i).jpg"], textPreview: (if $i % 10 == 3 then "note \($i)" else null end),
  timestamp: "2024-05-06T09:\($i % 60 | tostring | if length < 2 then "0" + . else . end):00.000",
  succeeded: ($i % 9 != 4), isWebDrop: false}]' > "$work/history-200.json"

# Runs every figure of one program in one renderer and writes "name<TAB>value" lines to $BENCH_OUT.
measure() {
  local program=$1 renderer=$2 out=$3
  BENCH_PROGRAM=$program BENCH_RENDERER=$renderer BENCH_OUT=$out BENCH_WORK="$work/run" BENCH_SIZE=$size \
    BENCH_HISTORY="$work/history-200.json" BENCH_PAYLOAD="$work/payload.bin" \
    unshare --map-root-user --net sh -c 'ip link set lo up; exec xvfb-run -a -s "-screen 0 1920x1200x24" bash -s' \
    <<'INNER'
set -euo pipefail
[[ $BENCH_RENDERER == software ]] && export QT_QUICK_BACKEND=software
: > "$BENCH_OUT"
figure() { printf '%s\t%s\n' "$1" "$2" >> "$BENCH_OUT"; }
# Resident memory of a process in MiB: all of it, anonymous, and file-backed (the rest).
memory() {
  awk '/^Rss:/ {r = $2} /^Anonymous:/ {a = $2}
       END {printf "%.0f MiB (anon %.0f, file %.0f)", r / 1024, a / 1024, (r - a) / 1024}' "/proc/$1/smaps_rollup"
}
rss() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
# Share of one core the process used over `seconds`.
cpu() {
  local ticks=$(getconf CLK_TCK) first second
  first=$(awk '{print $14 + $15}' "/proc/$1/stat"); sleep "$2"; second=$(awk '{print $14 + $15}' "/proc/$1/stat")
  awk -v d=$((second - first)) -v t="$ticks" -v s="$2" 'BEGIN {printf "%.1f %%", 100 * d / t / s}'
}
# Starts the program on a fresh home, with `history` as its "history.json" when given; waits for its first
# frame and sets `program` and `frame` (ms from process start).
start() {
  rm -rf "$BENCH_WORK" && mkdir -p "$BENCH_WORK/home/.zelvan-ondrix"
  printf '{"autoAcceptMode":"all"}' > "$BENCH_WORK/home/.zelvan-ondrix/settings.json"
  [[ -n ${1:-} ]] && cp "$1" "$BENCH_WORK/home/.zelvan-ondrix/history.json"
  local began=$(date +%s%N)
  HOME="$BENCH_WORK/home" "$BENCH_PROGRAM" 2> "$BENCH_WORK/program.log" &
  program=$!
  until grep -q "first frame drawn" "$BENCH_WORK/program.log"; do
    kill -0 "$program" 2>/dev/null || { cat "$BENCH_WORK/program.log" >&2; exit 1; }
    sleep 0.01
  done
  frame=$(( ($(date +%s%N) - began) / 1000000 ))
}
stop() { kill -TERM "$program"; wait "$program" || true; }
# A click on the tab's item in the navigation rail of the window at its first size (1280 x 720), as a
# person would; then the pointer leaves the window and the tab settles.
show_tab() {
  local window
  window=$(xdotool search --name '^ZelvanOndrix$' | head -1)
  xdotool mousemove --window "$window" 36 $((40 + 64 * $1)) click 1
  xdotool mousemove 1900 1190
  sleep 3
}
tabs=(Transfer "Web Drop" History Settings)

start
figure "first frame (ms after start)" "$frame"
sleep 10
figure "idle memory after 10 s" "$(memory "$program")"
for i in "${!tabs[@]}"; do
  show_tab "$i"
  figure "idle CPU on ${tabs[$i]} (5 s)" "$(cpu "$program" 5)"
done
stop

start "$BENCH_HISTORY"
sleep 5
figure "200 records: memory on Transfer" "$(memory "$program")"
show_tab 2
figure "200 records: memory on History" "$(memory "$program")"
figure "200 records: idle CPU on History (5 s)" "$(cpu "$program" 5)"
show_tab 0
figure "200 records: memory back on Transfer" "$(memory "$program")"
stop

# The 1 GiB receive is the same in both renderers; it runs once, in the software one.
if [[ $BENCH_RENDERER == software ]]; then
  start
  base=https://127.0.0.1:53317/api/localsend/v2
  prepare=$(jq -nc --argjson size "$BENCH_SIZE" '{info: {alias: "bench", version: "2.1", deviceModel: "linux",
    deviceType: "desktop", fingerprint: "bench", port: 53317, protocol: "https", download: false},
    files: {f: {id: "f", fileName: "payload.bin", size: $size, fileType: "application/octet-stream"}}}')
  # The receiver may still be starting when the window has drawn.
  for _ in $(seq 50); do
    answer=$(curl -sk -H 'Content-Type: application/json' --data-binary "$prepare" "$base/prepare-upload") && break
    sleep 0.2
  done
  session=$(jq -r .sessionId <<<"$answer")
  token=$(jq -r .files.f <<<"$answer")
  peak=0
  curl -sk -o /dev/null -X POST -T "$BENCH_PAYLOAD" -H 'Content-Type: application/octet-stream' \
    -w '%{http_code} %{time_total}' "$base/upload?sessionId=$session&fileId=f&token=$token" > "$BENCH_WORK/upload.txt" &
  upload=$!
  while kill -0 "$upload" 2>/dev/null; do
    now=$(rss "$program"); peak=$(awk -v a="$peak" -v b="$now" 'BEGIN {print (b > a ? b : a)}')
    sleep 0.2
  done
  read -r status seconds < "$BENCH_WORK/upload.txt" || true  # curl writes no final newline
  figure "receiving 1 GiB" "HTTP $status, $(awk -v n="$BENCH_SIZE" -v t="$seconds" 'BEGIN {printf "%.0f", n / t / 1e6}') MB/s, peak ${peak} MiB"
  stop
fi
INNER
}

# Prints the figures of both programs side by side.
compare() {
  printf '%-44s  %-34s  %s\n' "$1" before after
  paste "$2" "$3" | awk -F'\t' '{printf "  %-42s  %-34s  %s\n", $1, $2, $4}'
}

for renderer in default software; do
  measure "$before" "$renderer" "$work/before-$renderer.txt"
  measure "$after" "$renderer" "$work/after-$renderer.txt"
  compare "renderer: $renderer" "$work/before-$renderer.txt" "$work/after-$renderer.txt"
done

# Many small files, 10,000 x 16 KiB, to each program beside `lan_bench serve`, in one run.
echo "many small files:"
PROGRAM_BEFORE=$before LAN_BENCH="$build/bench/lan_bench/lan_bench" \
  bash "$root/bench/program_many_files.sh" "$after" "$work/many-files"
