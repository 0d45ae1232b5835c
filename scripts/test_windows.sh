#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: test_windows.sh BUILD_FOLDER [JOBS]
# The build folder gets a Wine prefix of its own, made once (the first start takes
# several seconds); one Wine server is kept running for the whole run, so that each
# program starts in a fraction of a second instead of waiting for a server of its own.
# The window tests need an X server: without a display they run on a virtual one, with
# a window manager, as on a desktop (without one Wine waits 2 s for every window it
# hides or destroys to be withdrawn).
set -euo pipefail
build=$(cd "$1" && pwd)
jobs=${2:-2}
export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ ! -d "$WINEPREFIX" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1 </dev/null
  # The new prefix's first start goes on in the background for a few seconds more; a
  # window test started meanwhile waits for it past its timeout.
  wineserver -w >/dev/null 2>&1 </dev/null || true
fi
bash "$(dirname "$0")/../tests/gui_win32/wine_fonts.sh" "$WINEPREFIX"
wineserver -p30 >/dev/null 2>&1 </dev/null || true
run=(ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE long)
# A failing run still stops the Wine servers below.
status=0
if [ -z "${DISPLAY:-}" ]; then
  # openbox manages windows once it has laid out the desktop, which it announces last.
  xvfb-run -a bash -c '
    openbox >/dev/null 2>&1 &
    for i in $(seq 200); do
      xprop -root -notype _NET_WORKAREA 2>/dev/null | grep -q = && break
      sleep 0.05
    done
    "$@"
    status=$?
    kill %1
    exit $status
  ' run "${run[@]}" || status=$?
else
  "${run[@]}" || status=$?
fi
wineserver -k >/dev/null 2>&1 || true
# The window test's prefixes of other display scales (tests/gui_win32/at_scale.sh).
for scaled in "$WINEPREFIX"-*/; do
  [ -f "$scaled/user.reg" ] && WINEPREFIX=${scaled%/} wineserver -k >/dev/null 2>&1 || true
done
exit $status
