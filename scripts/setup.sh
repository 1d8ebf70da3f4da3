#!/usr/bin/env bash
# Installs every package the project builds, tests and runs with; quiet when nothing is missing.
set -euo pipefail

DEBIAN_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  # the fuzz targets: clang's libFuzzer with its sanitizers
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-declarative-private-dev qt6-tools-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qtquick-shapes qml6-module-qtqml-workerscript
  qml6-module-qttest qml6-module-qtqml-models
  libgl-dev libvulkan-dev
  qcoro-qt6-dev libboost-dev libssl-dev nlohmann-json3-dev libqrencode-dev libzxing-dev
  qt6-image-formats-plugins
  fonts-noto-cjk
  g++-mingw-w64-x86-64
  # the Windows programs' tests run under Wine on a virtual X display
  wine64 xvfb xauth
  nodejs chromium
  # the benchmarks (bench/lan_bench/*.sh); OpenSSH's server only as a peer to compare with; xwd and
  # ImageMagick's convert for the pictures of the display that bench/program_many_files.sh takes
  curl jq openssl openssh-server x11-apps imagemagick
  # the program on a virtual display with a real notification area, in a network namespace of its own
  trayer libxcb1-dev libxcb-xtest0-dev iproute2 util-linux
  # the program benchmark clicks its way through the tabs as a person would
  xdotool
  # a person at the desk installs packages through it
  sudo
)

missing=()
for pkg in "${DEBIAN_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
# Debian's nodejs leaves npm to a package of its own; a nodejs that bundles npm (and conflicts with that
# package) needs nothing more.
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  # Packages are the system's: a person at the desk installs them through sudo, the build stays theirs.
  as_root=()
  if ((EUID != 0)); then
    echo "setup: installing ${missing[*]} with sudo (it may ask for your password)"
    as_root=(sudo DEBIAN_FRONTEND=noninteractive)
  else
    echo "setup: installing ${missing[*]}"
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The browser test of the Web Drop page drives Debian's chromium through playwright-core, at exactly the
# version the lock file names (a copy left from another version is replaced).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
web_tests="$root/tests/web_drop_browser"
locked_version_installed() {
  (cd "$web_tests" && node -e '
    const wanted = require("./package-lock.json").packages["node_modules/playwright-core"].version;
    process.exit(require("./node_modules/playwright-core/package.json").version === wanted ? 0 : 1);' 2>/dev/null)
}
if [[ -f "$web_tests/package.json" ]] && ! locked_version_installed; then
  echo "setup: installing npm packages for the browser test"
  (cd "$web_tests" && npm ci --no-audit --no-fund --silent >/dev/null)
fi
