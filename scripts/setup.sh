#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, and nothing
# when they are all present already. Safe to run any number of times.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libgtest-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n libxcb1-dev
  fonts-liberation2 fonts-dejavu-core fonts-comic-neue
  clang libclang-rt-14-dev
  xauth xvfb openbox xdotool x11-utils
  time
  librsvg2-bin icoutils
  desktop-file-utils appstream lintian dpkg-dev file man-db clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
