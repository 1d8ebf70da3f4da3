# Sourced by the lan_bench scripts with `root` and `work` set: builds lan_bench, lays a fresh work folder
# with a 1 GiB payload, measures the machine's receiving limit L, and starts `lan_bench serve`.

# Sets bench (the program: $LAN_BENCH when set, else built here), size and the payload in $work/payload.bin.
prepare_bench() {
  local build="$root/build-release"
  bench=${LAN_BENCH:-$build/bench/lan_bench/lan_bench}
  if [[ -z "${LAN_BENCH:-}" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAN_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" --target lan_bench >/dev/null
  fi
  rm -rf "$work" && mkdir -p "$work/save"
  size=$((1024 * 1024 * 1024))
  head -c "$size" /dev/urandom > "$work/payload.bin"
}

speed() { # openssl speed -evp ALG at 16 KiB blocks, in MB/s
  openssl speed -evp "$1" -seconds 2 -bytes 16384 2>/dev/null | awk -v alg="$2" '$1 == alg {sub("k", "", $NF); printf "%.0f", $NF / 1000}'
}

dd_rate() { # MB/s of dd writing a fresh 1 GiB file into the save folder; the arguments go to dd
  local start end
  start=$(date +%s.%N)
  dd if=/dev/zero of="$work/save/dd.bin" bs=1M count=1024 "$@" status=none
  end=$(date +%s.%N)
  rm -f "$work/save/dd.bin"
  awk -v s="$start" -v e="$end" -v n=$((1024 * 1024 * 1024)) 'BEGIN {printf "%.0f", n / (e - s) / 1e6}'
}

# L, the smaller of the TLS-and-hash rate 1/(1/AES-128-GCM + 1/SHA-256) from `openssl speed -evp` and the
# rate of dd writing a fresh 1 GiB file into the save folder. Sets aes, sha, crypto, disk, disk_cached
# and limit, all in MB/s.
machine_limit() {
  aes=$(speed aes-128-gcm AES-128-GCM)
  sha=$(speed sha256 sha256)
  crypto=$(awk -v a="$aes" -v s="$sha" 'BEGIN {printf "%.0f", 1 / (1 / a + 1 / s)}')
  disk=$(dd_rate conv=fsync)
  disk_cached=$(dd_rate)
  limit=$(( crypto < disk ? crypto : disk ))
}

# Starts a receiver that accepts everything into $work/save, without discovery so that nothing leaves the
# machine. Sets serve (its process id), port, fingerprint and base (the routes' URL).
start_serve() {
  "$bench" serve --data "$work/data" --save "$work/save" --port 0 --accept all --no-discovery \
    > "$work/serve.out" 2> "$work/serve.err" &
  serve=$!
  for _ in $(seq 100); do [[ -s "$work/serve.out" ]] && break; sleep 0.1; done
  port=$(head -1 "$work/serve.out" | jq -r .port)
  fingerprint=$(head -1 "$work/serve.out" | jq -r .fingerprint)
  base="https://127.0.0.1:$port/api/localsend/v2"
}
