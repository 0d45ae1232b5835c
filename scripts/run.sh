#!/usr/bin/env bash
# Starts the built program in the current directory, which becomes its start-up
# directory (where it keeps "setup.ini"). Usage: scripts/run.sh BUILD_DIR
set -euo pipefail
program="${1:-build}/app/tamblet"
if [ ! -x "$program" ]; then
  echo "tamblet: $program is not built (the windows need Qt 6: run 'make run')." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "tamblet: no display to show the windows on (DISPLAY and WAYLAND_DISPLAY are unset): run it from a desktop session, or on a virtual X server with: xvfb-run -a $program" >&2
  exit 1
fi
exec "$program"
