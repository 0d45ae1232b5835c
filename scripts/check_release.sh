#!/usr/bin/env bash
# The checks a distribution makes of a release: the menu entry, the metainfo, the
# package that `make package` wrote into BUILD_DIR, and the format of the C++ sources.
# Usage: scripts/check_release.sh [BUILD_DIR]   (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}

desktop-file-validate "$build"/data/*.desktop
appstreamcli validate --no-net "$build"/data/*.metainfo.xml

debs=("$build"/tamblet_*.deb)
[ -f "${debs[0]}" ] || { echo "check_release: no package in $build" >&2; exit 1; }
# Every tag lintian finds is printed, its notes (I:) too; an error fails the check.
lintian --fail-on error --display-info --allow-root "${debs[@]}"

# The desktop's sans-serif on a system with no fonts but those the package depends on (a
# minimal Debian): fontconfig, told of those fonts alone, must give a proportional face,
# or the error box, the file dialogs and a Wayland title bar are drawn in a monospace one.
fonts=$(mktemp -d)
trap 'rm -rf "$fonts"' EXIT
{
  echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
  for package in $(dpkg-deb -f "${debs[0]}" Depends | tr ',' '\n' | sed 's/[|(].*//' | grep -o '^ *fonts-[^ ]*'); do
    dpkg -L "$package" | grep -E '\.(ttf|otf)$' | xargs -r -n1 dirname
  done | sort -u | sed 's|.*|<dir>&</dir>|'
  echo "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include><cachedir>$fonts</cachedir>"
  echo '</fontconfig>'
} >"$fonts/fonts.conf"
sans=$(FONTCONFIG_FILE=$fonts/fonts.conf fc-match -f '%{family}|%{spacing}' sans-serif)
family=${sans%|*} spacing=${sans#*|}
echo "check_release: sans-serif with the package's fonts alone: $family"
# fontconfig's spacing: none or 0 proportional; 90 dual-width, 100 monospace, 110 cells.
if [ -z "$family" ] || [ "${spacing:-0}" -ge 90 ]; then
  echo "check_release: sans-serif is '$family', spacing $spacing: not proportional" >&2
  exit 1
fi

clang-format --dry-run -Werror $(git ls-files '*.cpp' '*.h')
echo "check_release: all checks passed"
