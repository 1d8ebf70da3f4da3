#!/usr/bin/env bash
# The engine beside the machine and beside OpenSSH, in separate processes over 127.0.0.1, in interleaved
# rounds; prints min / median / max of each figure and asserts nothing:
#  - one 1 GiB file: `lan_bench send` -> `lan_bench serve`, scp with aes128-gcm to a private sshd, and the
#    machine's limits of the same round (dd of 1 GiB with fsync, into the page cache, and of the payload
#    into a new file; one core's AES-128-GCM and SHA-256 from `openssl speed`);
#  - 1000 and 10,000 files of 16 KiB: `lan_bench send` of the folder -> `lan_bench serve`, tar | ssh tar,
#    and the rate of the first and the last quarter of the files as serve saw them.
# Transfers are timed from the start of the sending process to its end; every stored copy is then compared
# with its source (untimed). Peak resident memory of both lan_bench sides is printed for the 1 GiB file.
# LAN_BENCH_BEFORE=PATH adds a second lan_bench (an earlier build, say) to every round, for before/after.
#   bash bench/lan_bench/compare_bench.sh [WORK_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=${1:-$root/build-release/compare-bench}
rounds=${2:-3}
source "$root/bench/lan_bench/bench_setup.sh"
prepare_bench
sshd_bin=/usr/sbin/sshd
[[ -x "$sshd_bin" ]] || { echo "compare_bench: $sshd_bin is missing (bash scripts/setup.sh)" >&2; exit 1; }

engines=("now=$bench")
[[ -n "${LAN_BENCH_BEFORE:-}" ]] && engines+=("before=$LAN_BENCH_BEFORE")

make_files() { # make_files DIR COUNT: COUNT files of 16 KiB of random bytes in DIR
  mkdir -p "$1"
  head -c $((16384 * $2)) /dev/urandom | split -b 16384 -a 5 -d - "$1/f"
}
for count in 1000 10000; do make_files "$work/files$count/files$count" "$count"; done

# A private sshd on a free loopback port, with keys made for this run only.
ssh_dir="$work/ssh"
mkdir -p "$ssh_dir" /run/sshd
ssh-keygen -q -t ed25519 -N '' -f "$ssh_dir/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$ssh_dir/user_key"
cp "$ssh_dir/user_key.pub" "$ssh_dir/authorized_keys"
ssh_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$sshd_bin" -D -e -f /dev/null -p "$ssh_port" -o ListenAddress=127.0.0.1 -o HostKey="$ssh_dir/host_key" \
  -o AuthorizedKeysFile="$ssh_dir/authorized_keys" -o StrictModes=no -o PasswordAuthentication=no \
  -o PermitRootLogin=prohibit-password -o PidFile=none -o UsePAM=no -o "Subsystem=sftp internal-sftp" 2> "$ssh_dir/sshd.log" &
sshd=$!
trap 'kill -TERM "$sshd" 2>/dev/null || true' EXIT
user=$(id -un)
ssh_options=(-i "$ssh_dir/user_key" -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null
  -o LogLevel=ERROR -c aes128-gcm@openssh.com)
for _ in $(seq 50); do ssh "${ssh_options[@]}" -p "$ssh_port" "$user@127.0.0.1" true 2>/dev/null && break; sleep 0.1; done

now() { date +%s.%N; }
rate() { awk -v n="$1" -v s="$2" -v e="$3" 'BEGIN {printf "%.0f", n / (e - s)}'; }
same() { diff -rq "$1" "$2" >/dev/null || { echo "compare_bench: $2 differs from $1" >&2; exit 1; }; }

# Figures gather in $work/figures as "NAME VALUE" lines.
figures="$work/figures"
: > "$figures"
record() { echo "$1 $2" >> "$figures"; }

# serve_with ENGINE: starts `serve` of that lan_bench into a fresh save folder (sets serve, port,
# fingerprint, save).
serve_with() {
  save="$work/save"
  rm -rf "$save" "$work/serve.out" && mkdir -p "$save"
  bench=$1 start_serve
}
stop_serve() {
  kill -TERM "$serve"
  wait "$serve" || true
}

one_gib_lan_bench() { # NAME ENGINE
  serve_with "$2"
  sync
  local start end line
  start=$(now)
  line=$("$2" send --to "127.0.0.1:$port" --fingerprint "$fingerprint" --data "$work/sender" \
    "$work/payload.bin")
  end=$(now)
  record "1GiB:$1:serve_peak_MiB" "$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$serve/status")"
  stop_serve
  cmp -s "$work/payload.bin" "$save/payload.bin" || { echo "compare_bench: 1 GiB copy differs" >&2; exit 1; }
  record "1GiB:$1:MB/s" "$(rate "$size" "$start" "$end" | awk '{printf "%.0f", $1 / 1e6}')"
  record "1GiB:$1:send_peak_MiB" "$(jq -r '.peakRssMiB | . * 10 | floor / 10' <<<"$line")"
}

one_gib_scp() {
  local target="$work/scp" start end
  rm -rf "$target" && mkdir -p "$target"
  sync
  start=$(now)
  scp -q "${ssh_options[@]}" -P "$ssh_port" "$work/payload.bin" "$user@127.0.0.1:$target/payload.bin"
  end=$(now)
  cmp -s "$work/payload.bin" "$target/payload.bin" || { echo "compare_bench: scp copy differs" >&2; exit 1; }
  rm -rf "$target"
  record "1GiB:scp-aes128-gcm:MB/s" "$(rate "$size" "$start" "$end" | awk '{printf "%.0f", $1 / 1e6}')"
}

files_lan_bench() { # NAME ENGINE COUNT
  local source="$work/files$3/files$3" start end
  serve_with "$2"
  sync
  start=$(now)
  "$2" send --to "127.0.0.1:$port" --fingerprint "$fingerprint" --data "$work/sender" "$source" > /dev/null
  end=$(now)
  stop_serve
  same "$source" "$save/files$3"
  record "files$3:$1:files/s" "$(rate "$3" "$start" "$end")"
  # The first and the last quarter by the moments serve printed the files as done.
  jq -r '.seconds as $s | (.files // {}) | to_entries[] | select(.value.state == "completed") | $s' \
    "$work/serve.out" | sort -g | awk -v n="$3" -v name="files$3:$1" '
    {t[NR] = $1} END {q = int(n / 4);
      printf "%s:first_quarter_files/s %.0f\n", name, (q - 1) / (t[q] - t[1]);
      printf "%s:last_quarter_files/s %.0f\n", name, (q - 1) / (t[n] - t[n - q + 1])}' >> "$figures"
}

files_tar_ssh() { # COUNT
  local target="$work/tar" start end
  rm -rf "$target" && mkdir -p "$target"
  sync
  start=$(now)
  tar -C "$work/files$1" -cf - "files$1" |
    ssh "${ssh_options[@]}" -p "$ssh_port" "$user@127.0.0.1" "tar -C '$target' -xf -"
  end=$(now)
  same "$work/files$1/files$1" "$target/files$1"
  rm -rf "$target"
  record "files$1:tar|ssh-tar:files/s" "$(rate "$1" "$start" "$end")"
}

# The sender makes its key once, here, as an installed application has long done.
serve_with "$bench"
"$bench" send --to "127.0.0.1:$port" --fingerprint "$fingerprint" --data "$work/sender" \
  "$work/files1000/files1000/f00000" > /dev/null
stop_serve

load() { awk '{print $1}' /proc/loadavg; }

for round in $(seq "$rounds"); do
  echo "round $round of $rounds (load $(load))" >&2
  record "load_average" "$(load)"
  aes=$(speed aes-128-gcm AES-128-GCM)
  sha=$(speed sha256 sha256)
  record "limit:openssl-aes-128-gcm:MB/s" "$aes"
  record "limit:openssl-sha256:MB/s" "$sha"
  record "limit:dd-fsync:MB/s" "$(dd_rate conv=fsync)"
  record "limit:dd-page-cache:MB/s" "$(dd_rate)"
  record "limit:dd-payload-to-new-file:MB/s" "$(dd_rate if="$work/payload.bin")"
  # The order turns each round, so no side always runs on a warmer or a busier machine.
  for engine in "${engines[@]}"; do one_gib_lan_bench "lan_bench-${engine%%=*}" "${engine#*=}"; done
  one_gib_scp
  for count in 1000 10000; do
    files_tar_ssh "$count"
    for engine in "${engines[@]}"; do files_lan_bench "lan_bench-${engine%%=*}" "${engine#*=}" "$count"; done
  done
  engines=("${engines[@]:1}" "${engines[0]}")
done
record "load_average" "$(load)"

# One line a figure: min / median / max over the rounds, then every round's value.
summary="$work/summary"
awk '{values[$1] = values[$1] " " $2; if (!($1 in seen)) {seen[$1] = 1; order[++n] = $1}}
  END {for (i = 1; i <= n; i++) print order[i] values[order[i]]}' "$figures" |
  while read -r name rest; do
    sorted=$(tr ' ' '\n' <<<"$rest" | sort -g | tr '\n' ' ')
    read -ra v <<<"$sorted"
    count=${#v[@]}
    printf '%-48s min %8s  median %8s  max %8s   (rounds: %s)\n' "$name" "${v[0]}" "${v[$((count / 2))]}" \
      "${v[$((count - 1))]}" "$rest"
  done | tee "$summary"

# The goals, on the medians of this run.
median() { awk -v n="$1" '$1 == n {print $5}' "$summary"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
floor_limit=$(awk -v d="$(median limit:dd-fsync:MB/s)" -v s="$(median limit:openssl-sha256:MB/s)" \
  'BEGIN {printf "%.0f", 0.9 * (d < s ? d : s)}')
one_gib=$(median 1GiB:lan_bench-now:MB/s)
echo "goal 1 GiB: ${one_gib} MB/s against 0.9 x min(dd with fsync, SHA-256) = ${floor_limit} MB/s" \
  "($(ratio "$one_gib" "$floor_limit") x) and against scp $(median 1GiB:scp-aes128-gcm:MB/s) MB/s" \
  "($(ratio "$one_gib" "$(median 1GiB:scp-aes128-gcm:MB/s)") x, goal 1.5 x)"
for count in 1000 10000; do
  files=$(median "files$count:lan_bench-now:files/s")
  echo "goal $count files: ${files} files/s against 3000 and tar | ssh tar $(median "files$count:tar|ssh-tar:files/s")" \
    "($(ratio "$files" "$(median "files$count:tar|ssh-tar:files/s")") x); last quarter / first quarter" \
    "$(ratio "$(median "files$count:lan_bench-now:last_quarter_files/s")" "$(median "files$count:lan_bench-now:first_quarter_files/s")")"
done
