#!/usr/bin/env bash
# Runs one Windows program under Wine, as CTest's cross-compiling emulator does:
# wine-run.sh PROGRAM.exe ARGS...
# With TAMBLET_WINE_LOG naming a file, Wine's own error messages are on and go there,
# apart from the program's standard error, so that a test can show them for a run that
# went wrong without their being taken for the program's.
# The Wine prefix is WINEPREFIX if set, else wine-prefix/ beside this build's
# CTestTestfile (found from the current directory upwards). The locale is Russian, so
# the ANSI code page is 1251, or TAMBLET_WINE_LANG where a test sets another. Wine's
# background services inherit the program's output, so it goes through files, not pipes:
# a pipe would stay open until they quit.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/wine_layout.sh"
if [ -z "${WINEPREFIX:-}" ]; then
  dir=$PWD
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ -f "$dir/CMakeCache.txt" ] || dir=$PWD
  export WINEPREFIX=$dir/wine-prefix
fi
export LANG=${TAMBLET_WINE_LANG:-ru_RU.UTF-8} LC_ALL=${TAMBLET_WINE_LANG:-ru_RU.UTF-8}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1 </dev/null
fi
# Keeps the server alive between programs (Debian's wrapper stops it after each one).
wineserver -p30 >/dev/null 2>&1 </dev/null || true
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
# A failure with nothing on either stream would leave its test's log silent about it:
# under load a run once ended so in a fifth of the time the program takes to start.
said_nothing() {
  if [ $rc -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
    echo "wine-run.sh: $1 ended with status $rc and wrote nothing" >&2
  fi
}
if [ -n "${TAMBLET_WINE_LOG:-}" ]; then
  WINEDEBUG=$WINEDEBUG,err+all "$wine" "$@" >"$out" 2>"$err"
  rc=$?
  cat "$out"
  # Wine's lines begin with the thread's number (and the process's, with +pid; neither
  # before the first thread is made), then their class, channel and function; the
  # program's bytes are passed on untouched when Wine wrote none.
  ours='^([0-9a-f]{4,}:)*(err|fixme|warn|trace):[a-z0-9_]+:[A-Za-z0-9_]+ '
  if grep -aqE "$ours" "$err"; then
    grep -aE "$ours" "$err" >>"$TAMBLET_WINE_LOG"
    grep -avE "$ours" "$err" >&2
  else
    cat "$err" >&2
  fi
  said_nothing "$@"
  exit $rc
fi
"$wine" "$@" >"$out" 2>"$err"
rc=$?
cat "$out"
cat "$err" >&2
said_nothing "$@"
exit $rc
