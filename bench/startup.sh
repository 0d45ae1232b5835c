#!/usr/bin/env bash
# Start-up on a desktop: how long the program takes until its main window is on screen,
# against a bare Qt window (an empty QMainWindow) started the same way, on a virtual X
# server, first with no window manager and then with openbox; and against the same window
# holding one label, which is the least a window that draws text pays (the system's font
# configuration and one font). All end as soon as their window is exposed; they are
# started in turn, and the medians and the ratios are printed for each desktop.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (default: build, 30)
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-30}
program=$build/tests/desktop/qt/tamblet_x11_probe
bare=$build/tests/desktop/qt/tamblet_bare_window
for exe in "$program" "$bare"; do
  [ -x "$exe" ] || { echo "startup.sh: $exe is not built (make build)" >&2; exit 1; }
done

source "$(dirname "$0")/../tests/support/desktop.sh"
work=$(mktemp -d)
xvfb="" wm=""
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
xvfb_start "$work"
cd "$work"
printf 'links.kvz\r\n#' >setup.ini

# Milliseconds from start to exit of one run of a command.
once() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

export TAMBLET_PROBE_END_WHEN_SHOWN=1
# The three windows RUNS times each, in turn, on the desktop named $1.
measure() {
  once "$program" >/dev/null
  once "$bare" >/dev/null
  : >program.times
  : >bare.times
  : >text.times
  for _ in $(seq "$runs"); do
    once "$program" >>program.times
    once "$bare" >>bare.times
    once "$bare" --text >>text.times
  done
  awk -v d="$1" -v p="$(median <program.times)" -v b="$(median <bare.times)" \
    -v t="$(median <text.times)" 'BEGIN {
    printf "%s: main window on screen: %.1f ms, bare window: %.1f ms, with one label: %.1f ms (medians)\n",
           d, p / 1000, b / 1000, t / 1000
    printf "%s: ratio to the bare window %.2f, to the one with a label %.2f\n", d, p / b, p / t }'
}

measure "no window manager"
wm_start /dev/null || { echo "startup.sh: openbox did not start" >&2; exit 1; }
measure openbox
