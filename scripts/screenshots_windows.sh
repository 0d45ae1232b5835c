#!/usr/bin/env bash
# The Windows program's pictures for the Windows page (docs/windows-release.md), taken
# from tamblet.exe under Wine on a virtual X server with a window manager: the main
# window with the error box of a start without settings, and both windows after the
# settings window was opened from the menu, at 100 % and at 150 % (144 dpi, in the
# window test's prefix of that scale).
# Usage: screenshots_windows.sh [BUILD_WINDOWS_FOLDER]  (needs xvfb, openbox, xdotool,
# ImageMagick's import and fonts-wine)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-windows}" && pwd)
exe=$build/app/tamblet.exe
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
bash "$root/tests/support/wine_fonts.sh" "$WINEPREFIX"
source "$root/tests/support/desktop.sh"
work=$(mktemp -d)
xvfb="" wm=""
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT

shoot() {  # shoot FOLDER OUTPUT STEPS...: starts the program in FOLDER, runs each STEP
  # as the arguments of one xdotool command; the screen is SCREEN pixels (600x420)
  local folder=$1 output=$2 step
  shift 2
  xvfb_start "$work" "${SCREEN:-600x420}x24"
  wm_start /dev/null
  (cd "$folder" && exec "$wine" "$exe" >/dev/null 2>&1) &
  sleep 6
  for step in "$@"; do xdotool $step; sleep 1; done
  sleep 2
  import -window root "$output"
  wineserver -k
  kill $wm $xvfb 2>/dev/null || true
  wait $wm $xvfb 2>/dev/null || true
  xvfb="" wm=""
}

mkdir "$work/empty" "$work/site"
printf 'links.kvz\r\n#' > "$work/site/setup.ini"
shoot "$work/empty" "$root/docs/windows-error-box.png"
# The menu "Опции" of the main window at (200, 108), then its first item.
shoot "$work/site" "$root/docs/windows-both-windows.png" \
  "mousemove 225 138 click 1" "mousemove 240 160 click 1"
# At 150 % the windows' places, like their sizes, are half as large again: the menu at
# (300, 162) + (37, 45), its first item below it.
bash "$root/tests/support/at_scale.sh" 144 "$WINEPREFIX" cmd /c exit >/dev/null 2>&1 || true
WINEPREFIX=$WINEPREFIX-144 SCREEN=900x630 shoot "$work/site" \
  "$root/docs/windows-both-windows-150.png" "mousemove 337 207 click 1" "mousemove 360 240 click 1"
echo "docs/windows-error-box.png, docs/windows-both-windows.png, docs/windows-both-windows-150.png"
