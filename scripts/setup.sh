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
  xauth xvfb openbox xdotool x11-utils x11-xkb-utils
  time
  librsvg2-bin icoutils
  desktop-file-utils appstream lintian dpkg-dev file man-db clang-format
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 locales
  fonts-wine
)

# The Windows build's tests run under Wine with a Russian locale (code page 1251).
russian_locale() {
  locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if ! russian_locale; then
  echo "Making the locale ru_RU.UTF-8"
  $sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
