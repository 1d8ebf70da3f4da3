#!/usr/bin/env bash
# Many small files to the program and to its engine alone, in one run: COUNT files of 16 KiB (10,000 by
# default) sent by `lan_bench send` to the program (under Xvfb with the software renderer, auto-accepting
# everything, in a network namespace of its own) and, just before, to `lan_bench serve`. Prints for each
# receiver the files per second and the seconds from the sender's start to its end, the processor time the
# receiver took meanwhile (less sensitive to a busy machine than the wall clock), and the longest wait for an
# answer of its info route while the files came (the program's event loop also draws the window and takes the
# clicks); then the program's files per second as a share of the engine's. Every stored copy is compared with
# its source (untimed). Prints figures only; asserts nothing.
#   bash bench/program_many_files.sh PROGRAM WORK_DIR [COUNT]
# PROGRAM_BEFORE=PATH adds an earlier build of the program to the same run, for before and after; ROUNDS=N
# repeats the whole run (1 by default); LAN_BENCH=PATH takes that lan_bench instead of building one;
# PERF_OUT=FILE records the (last) program's receive with `perf record` and PERF_OPTIONS (-g by default).
# A screenshot of the display a third of the way through each program's receive, and no sooner than 3 s in
# (past the first 2 s over which the card's speed is measured), goes to WORK_DIR/receiving-NAME.png.
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: bash bench/program_many_files.sh PROGRAM WORK_DIR [COUNT]" >&2; exit 2; }
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=$(realpath "$1")
work=$(realpath -m "$2")
count=${3:-10000}
bench=${LAN_BENCH:-$root/build-release/bench/lan_bench/lan_bench}
if [[ -z "${LAN_BENCH:-}" ]]; then
  cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$root/build-release" --target lan_bench >/dev/null
fi
for tool in xwd convert; do
  command -v "$tool" >/dev/null || { echo "program_many_files: $tool is missing (bash scripts/setup.sh)" >&2; exit 1; }
done

rm -rf "$work" && mkdir -p "$work/source/files"
head -c $((16384 * count)) /dev/urandom | split -b 16384 -a 5 -d - "$work/source/files/f"

export BENCH_ROOT="$root" BENCH_WORK="$work" BENCH_COUNT="$count" BENCH_LAN="$bench" BENCH_ROUNDS="${ROUNDS:-1}" \
  PERF_OUT="${PERF_OUT:-}" PERF_OPTIONS="${PERF_OPTIONS:--g}"
export BENCH_PROGRAMS="${PROGRAM_BEFORE:+before=$(realpath "$PROGRAM_BEFORE") }now=$program"
unshare --map-root-user --net sh -c 'ip link set lo up; exec xvfb-run -a -s "-screen 0 1920x1200x24" bash -s' <<'INNER'
set -euo pipefail
root=$BENCH_ROOT work=$BENCH_WORK count=$BENCH_COUNT bench=$BENCH_LAN
source "$root/bench/lan_bench/bench_setup.sh"
now() { date +%s.%N; }
seconds() { awk -v s="$1" -v e="$2" 'BEGIN {printf "%.2f", e - s}'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
newer() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(b > a)}'; }

# receive NAME PID INFO_URL PORT FINGERPRINT SAVE [SHOT]: sends the folder to the receiver PID while asking
# its info route every 0.2 s; SHOT, when given, takes a picture of the display a third of the way. Sets
# rate; prints the receiver's line.
receive() {
  local name=$1 pid=$2 info=$3 save=$6 shot=${7:-} slowest=0 slowest_at=0 start end ticks took
  sync
  ticks=$(cpu_ticks "$pid")
  start=$(now)
  "$bench" send --to "127.0.0.1:$4" --fingerprint "$5" --data "$work/sender" "$work/source/files" > "$work/send.out" &
  local sender=$!
  while kill -0 "$sender" 2>/dev/null; do
    took=$(curl -sk --max-time 30 -o /dev/null -w '%{time_total}' "$info" || echo 30)
    newer "$slowest" "$took" && slowest=$took slowest_at=$(seconds "$start" "$(now)")
    if [[ -n "$shot" ]] && (( $(find "$save" -type f 2>/dev/null | wc -l) * 3 >= count )) &&
      awk -v s="$(seconds "$start" "$(now)")" 'BEGIN {exit !(s >= 3)}'; then
      xwd -root -silent | convert xwd:- -trim +repage "$shot"
      shot=
    fi
    sleep 0.2
  done
  wait "$sender" || { echo "program_many_files: the send failed: $(cat "$work/send.out")" >&2; exit 1; }
  end=$(now)
  ticks=$(( $(cpu_ticks "$pid") - ticks ))
  rate=$(awk -v n="$count" -v s="$start" -v e="$end" 'BEGIN {printf "%.0f", n / (e - s)}')
  printf '%-16s %6s files/s %7s s   processor %6.2f s   slowest info answer %5.0f ms (%s s in)\n' "$name" "$rate" \
    "$(seconds "$start" "$end")" "$(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN {print t / hz}')" \
    "$(awk -v s="$slowest" 'BEGIN {print s * 1000}')" "$slowest_at"
}
same() { diff -rq "$work/source/files" "$1/files" >/dev/null || { echo "program_many_files: $1 differs" >&2; exit 1; }; }

# The engine alone. Sets serve_rate.
engine_alone() {
  rm -rf "$work/save" "$work/serve.out" && mkdir -p "$work/save"
  start_serve
  receive "lan_bench serve" "$serve" "$base/info" "$port" "$fingerprint" "$work/save"
  serve_rate=$rate
  kill -TERM "$serve"; wait "$serve" || true
  same "$work/save"
}

# program NAME PATH: the program in a fresh home, receiving the folder.
program() {
  local name=$1 home="$work/home-$1" info=https://127.0.0.1:53317/api/localsend/v2/info answer= perf=
  rm -rf "$home" && mkdir -p "$home/.zelvan-ondrix"
  printf '{"autoAcceptMode":"all"}' > "$home/.zelvan-ondrix/settings.json"
  HOME="$home" QT_QUICK_BACKEND=software "$2" 2> "$work/program-$name.log" &
  local pid=$!
  until grep -q "first frame drawn" "$work/program-$name.log" && answer=$(curl -sk --max-time 2 "$info"); do
    kill -0 "$pid" 2>/dev/null || { cat "$work/program-$name.log" >&2; exit 1; }
    sleep 0.1
  done
  sleep 1
  if [[ -n "$PERF_OUT" ]]; then perf record $PERF_OPTIONS -o "$PERF_OUT" -p "$pid" 2>/dev/null & perf=$!; fi
  receive "program-$name" "$pid" "$info" 53317 "$(jq -r .fingerprint <<<"$answer")" \
    "$home/Downloads/ZelVanOndrix" "$work/receiving-$name.png"
  [[ -n "$perf" ]] && { kill -INT "$perf"; wait "$perf" || true; }
  kill -TERM "$pid"; wait "$pid" || true
  same "$home/Downloads/ZelVanOndrix"
  echo "program-$name: $(awk -v a="$rate" -v b="$serve_rate" 'BEGIN {printf "%.2f", a / b}') x the files/s of lan_bench serve"
}

# The sender makes its key once, here, as an installed application has long done.
engine_alone > /dev/null
echo "$count files of 16 KiB; each program right after a run of the engine alone:"
for round in $(seq "$BENCH_ROUNDS"); do
  [[ $BENCH_ROUNDS -gt 1 ]] && echo "round $round of $BENCH_ROUNDS (load $(awk '{print $1}' /proc/loadavg))"
  for entry in $BENCH_PROGRAMS; do
    engine_alone
    program "${entry%%=*}" "${entry#*=}"
  done
done
INNER
echo "screenshots:" "$work"/receiving-*.png
