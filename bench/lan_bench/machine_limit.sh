# Sourced by the lan_bench scripts: the machine's receiving limit L, the smaller of the TLS-and-hash rate
# 1/(1/AES-128-GCM + 1/SHA-256) from `openssl speed -evp` and the rate of dd writing a fresh 1 GiB file
# into a folder. `machine_limit DIR` sets aes, sha, crypto, disk, disk_cached and limit, all in MB/s.

speed() { # openssl speed -evp ALG at 16 KiB blocks, in MB/s
  openssl speed -evp "$1" -seconds 2 -bytes 16384 2>/dev/null | awk -v alg="$2" '$1 == alg {sub("k", "", $NF); printf "%.0f", $NF / 1000}'
}

dd_rate() { # MB/s of dd writing a fresh 1 GiB file into folder $1; further arguments go to dd
  local folder=$1 start end
  shift
  start=$(date +%s.%N)
  dd if=/dev/zero of="$folder/dd.bin" bs=1M count=1024 "$@" status=none
  end=$(date +%s.%N)
  rm -f "$folder/dd.bin"
  awk -v s="$start" -v e="$end" -v n=$((1024 * 1024 * 1024)) 'BEGIN {printf "%.0f", n / (e - s) / 1e6}'
}

machine_limit() {
  aes=$(speed aes-128-gcm AES-128-GCM)
  sha=$(speed sha256 sha256)
  crypto=$(awk -v a="$aes" -v s="$sha" 'BEGIN {printf "%.0f", 1 / (1 / a + 1 / s)}')
  disk=$(dd_rate "$1" conv=fsync)
  disk_cached=$(dd_rate "$1")
  limit=$(( crypto < disk ? crypto : disk ))
}
