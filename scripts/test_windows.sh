#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: test_windows.sh BUILD_FOLDER [JOBS]
# The build folder gets a Wine prefix of its own, made once (the first start takes
# several seconds); one Wine server is kept running for the whole run, so that each
# program starts in a fraction of a second instead of waiting for a server of its own.
# The window tests need an X server: without a display they run on a virtual one, with
# a window manager, as on a desktop (without one Wine waits 2 s for every window it
# hides or destroys to be withdrawn).
set -euo pipefail
source "$(dirname "$0")/../tests/support/wine_layout.sh"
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
bash "$(dirname "$0")/../tests/support/wine_fonts.sh" "$WINEPREFIX"
wineserver -p30 >/dev/null 2>&1 </dev/null || true
run=(ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE long)
# A failing run still stops the Wine servers below.
status=0
if [ -z "${DISPLAY:-}" ]; then
  source "$(dirname "$0")/../tests/support/desktop.sh"
  desktop=$(mktemp -d)
  wait_tries=200 xvfb="" wm=""
  if xvfb_start "$desktop" && wm_start "$desktop/openbox.log"; then
    "${run[@]}" || status=$?
  else
    echo "test_windows.sh: no virtual desktop:" >&2
    cat "$desktop"/*.log >&2
    status=1
  fi
  kill $wm $xvfb 2>/dev/null || true
  wait $wm $xvfb 2>/dev/null || true
  rm -rf "$desktop"
else
  "${run[@]}" || status=$?
fi
wineserver -k >/dev/null 2>&1 || true
# The window test's prefixes of other display scales (tests/support/at_scale.sh).
for scaled in "$WINEPREFIX"-*/; do
  [ -f "$scaled/user.reg" ] && WINEPREFIX=${scaled%/} wineserver -k >/dev/null 2>&1 || true
done
exit $status
