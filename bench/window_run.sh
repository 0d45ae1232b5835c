#!/usr/bin/env bash
# A run from the main window against the same run from tamblet-run, on one batch, side by
# side: each round runs both once into fresh folders, the window first in odd rounds and
# tamblet-run first in even ones, and their pages are compared byte for byte (a
# difference fails the script); the medians, the cost per line and the median of the
# rounds' ratios (which a machine whose speed drifts moves least) are printed. The window's time is from the press of "Размножить"
# until the handler returns (bench/window_run.cpp, the windows on Qt's offscreen
# platform); tamblet-run's is the whole process, whose start costs a few milliseconds.
# Usage: bench/window_run.sh [BUILD_DIR] [ROUNDS] [PAGES] [LINES]
#   (default: build, 9 rounds, 4000 pages of a 50-line source: 204,000 lines a run)
set -euo pipefail
build=$(realpath "${1:-build}")
rounds=${2:-9}
pages=${3:-4000}
lines=${4:-50}
window=$build/bench/window_run
cli=$build/cli/tamblet-run
for exe in "$window" "$cli"; do
  [ -x "$exe" ] || { echo "window_run.sh: $exe is not built (make bench)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++) printf "<p>line %d of the source page</p>\r\n", i }' >page.html
awk -v n="$pages" 'BEGIN { for (i = 1; i <= n; i++) printf "<a href=\"p%d.html\">link %d</a>\r\n#\r\n", i, i }' >links.kvz
printf 'links.kvz\r\n#' >setup.ini
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
fresh() { rm -rf "$1" && mkdir "$1"; }

window() {
  fresh window
  # Qt's offscreen platform talks of what it cannot do (raise a window): kept aside.
  "$window" "$work" page.html 2 window/out >>window.times 2>window.log || { cat window.log; exit 1; }
}
cli() {
  fresh cli
  start=$(date +%s%N)
  "$cli" --quiet page.html 2 cli/out
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) >>cli.times
}

: >window.times
: >cli.times
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then window; cli; else cli; window; fi
  diff -r window cli >/dev/null || { echo "window_run.sh: the window's pages differ from tamblet-run's" >&2; exit 1; }
done
lines_run=$((pages * (lines + 1)))
w=$(median <window.times)
c=$(median <cli.times)
echo "batch: $pages pages of $((lines + 1)) lines, $lines_run lines a run; $rounds rounds"
echo "window run:  median $((w / 1000)) ms, $(awk -v t="$w" -v n="$lines_run" 'BEGIN {printf "%.2f", t / n}') us a line"
echo "tamblet-run: median $((c / 1000)) ms, $(awk -v t="$c" -v n="$lines_run" 'BEGIN {printf "%.2f", t / n}') us a line"
ratio=$(paste window.times cli.times | awk '{printf "%.4f\n", $1 / $2}' | median)
echo "window / tamblet-run: $ratio (the median of the rounds' ratios)"
