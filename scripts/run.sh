#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application program zelvan_ondrix.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAN_BUILD_TESTS=OFF -DZELVAN_WERROR=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"

program="$build/host/zelvan_ondrix"
if [[ ! -x "$program" ]]; then
  echo "run: the program zelvan_ondrix is not part of the build yet; everything else was built in $build."
  exit 0
fi
exec "$program" "$@"
