#!/usr/bin/env bash
# Runs a Windows program under Wine at a display scale: at_scale.sh DPI PREFIX PROGRAM.exe
# ARGS...  The program runs in the Wine prefix PREFIX-DPI, made on first use from PREFIX
# (which is made first when missing): a copy whose files are links to PREFIX's, but for
# the registry, whose "LogPixels" under HKCU\Control Panel\Desktop is DPI. Making it
# takes a few milliseconds, where a new prefix of its own takes seconds of wineboot.
set -euo pipefail
dpi=$1 base=$2
shift 2
runner=$(dirname "$0")/../../cmake/wine-run.sh
scaled=$base-$dpi
if [ ! -f "$scaled/user.reg" ]; then
  if [ ! -f "$base/user.reg" ]; then
    WINEPREFIX=$base bash "$runner" cmd /c exit >/dev/null 2>&1 </dev/null || true
  fi
  # The registry files are copied as they are on disk, which a running server of the
  # base prefix replaces whole when it writes them out.
  rm -rf "$scaled.new"
  # Tests running meanwhile in the base prefix make and remove files in its Temp folder:
  # one that goes between cp's listing and its link is not wanted here; any other
  # failure is. cp words its messages in English, whatever the tests' locale (Russian),
  # so that the one for a vanished file can be told from the others.
  if ! LC_ALL=C cp -al "$base" "$scaled.new" 2>"$scaled.cp-errors"; then
    if grep -v 'No such file or directory' "$scaled.cp-errors" >&2; then exit 1; fi
  fi
  rm -f "$scaled.cp-errors"
  rm -f "$scaled.new/wineserver"  # the base's own (its server's name)
  for reg in "$scaled.new"/*.reg; do cp --remove-destination "$base/$(basename "$reg")" "$reg"; done
  # The value goes first in its key, whether the key holds one already or not.
  awk -v value="$(printf '"LogPixels"=dword:%08x' "$dpi")" '
    /^\[/ { desktop = ($0 ~ /^\[Control Panel\\\\Desktop\]/) }
    desktop && /^"LogPixels"=/ { next }
    { print }
    desktop && /^#time=/ { print value }
  ' "$base/user.reg" >"$scaled.new/user.reg"
  grep -q "^$(printf '"LogPixels"=dword:%08x' "$dpi")\$" "$scaled.new/user.reg"
  mv "$scaled.new" "$scaled"
fi
bash "$(dirname "$0")/wine_fonts.sh" "$scaled"
WINEPREFIX=$scaled exec bash "$runner" "$@"
