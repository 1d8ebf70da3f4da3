#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application program zelvan_ondrix on this display.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAN_BUILD_TESTS=OFF -DZELVAN_WERROR=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: no display to open the window on (DISPLAY is not set); on a machine without one: xvfb-run -a bash scripts/run.sh" >&2
  exit 2
fi
exec "$build/host/zelvan_ondrix" "$@"
