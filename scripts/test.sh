#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/setup.sh"

# The program as people run it (scripts/run.sh builds the same), without the sanitizers: a write into memory
# that Qt itself freed corrupts only the plain allocator, so the program test also drives this one.
plain="$root/build"
cmake -S "$root" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAN_BUILD_TESTS=OFF -DZELVAN_WERROR=OFF >/dev/null
cmake --build "$plain" --parallel "$(nproc)" --target zelvan_ondrix

build="$root/build-asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELVAN_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
ZELVAN_PLAIN_PROGRAM="$plain/host/zelvan_ondrix" ctest --output-on-failure --parallel "$(nproc)" --timeout 600

# Every fuzz target for a short while, all at once: enough to catch a parser that breaks on old findings
# and their neighbours; longer runs take `bash scripts/fuzz.sh SECONDS`.
bash "$root/scripts/fuzz.sh" 20
