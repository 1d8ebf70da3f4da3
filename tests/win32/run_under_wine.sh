#!/usr/bin/env bash
# Builds the Windows programs (host/win32) with the MinGW cross tool chain and runs their tests under Wine:
# a fresh private Wine prefix inside the build folder, on a private X display of its own.
# Usage: run_under_wine.sh <source root> <build folder>
set -euo pipefail
root=$1
build=$2

# Debian's wine64 package keeps its programs out of PATH.
export PATH="/usr/lib/wine:$PATH"
if ! command -v wine64 >/dev/null; then
    echo "SKIPPED: wine64 is not installed (bash scripts/setup.sh installs it)"
    exit 77
fi

export WINEPREFIX="$build/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No installer dialogs for Wine's .NET and HTML engines, which nothing here uses; the host under test loads
# the stand-in window manager library beside it.
export WINEDLLOVERRIDES="mscoree,mshtml=;dwmapi=n,b"

if [[ -z ${ZELVAN_UNDER_XVFB:-} ]]; then
    cmake -S "$root/host/win32" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/host/win32/mingw_toolchain.cmake" >/dev/null
    cmake --build "$build"
    rm -rf "$WINEPREFIX"
    # A screen large enough for the window at 144 DPI.
    ZELVAN_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 2560x1600x24" bash "$0" "$@"
fi

# Only this prefix's Wine server goes when the tests end.
trap 'wineserver -k 2>/dev/null || true' EXIT
programs="$build/tests"

echo "starting Wine in a new prefix"
if ! timeout 180 wine64 wineboot --init 2>"$build/wineboot.log"; then
    cat "$build/wineboot.log"
    exit 1
fi

set_dpi() {
    wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
}

failed=0
run() {
    echo "== $*"
    timeout 120 wine64 "$@" || failed=1
}

windows_path() {
    wine64 winepath -w "$1" 2>/dev/null
}
host=$(windows_path "$programs/zelvan_ondrix_standin.exe")

set_dpi 96
run "$programs/test_host_program.exe" "$host" 10 10 1280 720
set_dpi 144
run "$programs/test_host_program.exe" "$host" 15 15 1920 1080
scratch="$build/scratch"
rm -rf "$scratch"
run "$programs/test_facilities.exe" "$(windows_path "$scratch")"
exit $failed
