#!/usr/bin/env bash
# Installs the Debian packages that the named uses need, and nothing when they are all
# present already. Safe to run any number of times.
# Usage: scripts/install_dependencies.sh [USE...]
# with the uses below; without one, all of them. Each make target names what it needs.
set -euo pipefail

declare -A uses=(
  # Building the program and running it: the compiler, Qt and the fonts the windows
  # are drawn in, the icons made from the drawing at build time.
  [build]="cmake make g++ pkg-config qt6-base-dev qt6-translations-l10n libxcb1-dev
    fonts-liberation2 fonts-dejavu-core fonts-comic-neue librsvg2-bin icoutils"
  # make test and make test-sanitize (g++ brings the sanitizers' runtimes; strace shows
  # which descriptors a run uses; Python 3 and gawk run the benchmark's peer scripts,
  # whose pages a test compares with the run's).
  [test]="libgtest-dev strace python3 gawk"
  # The windows on a real X server (make test-x11, and the Windows tests)...
  [x11]="xauth xvfb openbox xdotool x11-utils x11-xkb-utils"
  # ... and on a Wayland compositor (make test-x11).
  [wayland]="weston qt6-wayland"
  # The fuzzer: clang and its libFuzzer.
  [fuzz]="clang libclang-rt-14-dev"
  # make bench and the whole-process scripts beside it (valgrind counts instructions; the
  # peer scripts' Python 3 and gawk come with the test use, which make bench has too).
  [bench]="libbenchmark-dev time valgrind"
  # The Windows program: the cross compiler, GoogleTest's sources for its tests, Wine
  # with its fonts and a Russian locale for code page 1251.
  [windows]="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64
    fonts-wine locales"
  # The Windows release: the installer's compiler, the zip, and what its checks under
  # Wine use (pgrep).
  [release]="nsis zip unzip procps"
  # The README's pictures (scripts/screenshots*.sh): ImageMagick's import.
  [screenshots]="imagemagick"
  # The Debian package and what a distribution checks of it (fontconfig: the face the
  # package's fonts give the desktop's sans-serif).
  [package]="desktop-file-utils appstream lintian dpkg-dev file man-db clang-format fontconfig"
)
# The Windows tests draw the windows on the virtual X server too.
uses[windows]+=" ${uses[x11]}"

wanted=("$@")
if [ ${#wanted[@]} -eq 0 ]; then
  wanted=("${!uses[@]}")
fi
packages=()
for use in "${wanted[@]}"; do
  if [ -z "${uses[$use]+set}" ]; then
    echo "install_dependencies.sh: unknown use '$use' (one of: ${!uses[*]})" >&2
    exit 2
  fi
  read -r -a names <<<"${uses[$use]//$'\n'/ }"
  packages+=("${names[@]}")
done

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

# The Windows build's tests run under Wine with a Russian locale (code page 1251).
if [[ " ${wanted[*]} " == *" windows "* ]] && ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  echo "Making the locale ru_RU.UTF-8"
  $sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
# ... and one case with a Georgian one, which Wine gives the UTF-8 code page (65001).
if [[ " ${wanted[*]} " == *" windows "* ]] && ! locale -a 2>/dev/null | grep -qi '^ka_GE\.utf-\?8$'; then
  echo "Making the locale ka_GE.UTF-8"
  $sudo localedef -i ka_GE -f UTF-8 ka_GE.UTF-8
fi
