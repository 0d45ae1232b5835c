#!/usr/bin/env bash
# The installer's first page for the Windows page (docs/windows-release.md),
# docs/windows-installer.png, taken from the release's installer under Wine (Russian
# locale, so its Russian pages) on a virtual X server with a window manager, in a Wine
# prefix of its own that is removed afterwards.
# Usage: screenshot_installer.sh [BUILD_WINDOWS_FOLDER]  (after make windows-release;
# needs xvfb, openbox, xdotool and ImageMagick's import)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-windows}" && pwd)
setup=$(ls "$build"/dist/tamblet-*-win64-setup.exe)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix HOME=$work WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
"$wine" wineboot -i >/dev/null 2>&1 </dev/null
wineserver -w

# The window is taken alone, with the title bar openbox draws for it.
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  openbox >/dev/null 2>&1 &
  sleep 1
  "$1" "$2" >/dev/null 2>&1 </dev/null &
  for i in $(seq 100); do
    window=$(xdotool search --name "^Установка Tamblet\$" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
  done
  sleep 2
  import -window "$(xdotool getactivewindow)" -frame "$3"
  wineserver -k
' run "$wine" "$setup" "$root/docs/windows-installer.png"
echo "docs/windows-installer.png"
