#!/usr/bin/env bash
# instructions.sh BUILD_DIR [--large]: tamblet-run's own cost in user-space instructions,
# counted by callgrind for whole processes, against the floor program (bench/floor.c)
# writing the same pages. Instruction counts do not move with the machine's load, so
# these figures can be compared from one build to the next.
#
#   batches      300 pages of 1,000 source lines of 80 bytes, the block of 5 lines
#                inserted before line 500 (301,500 output lines); 10,000 pages of 100
#                lines, before line 50 (1,050,000 output lines).
#   per line     tamblet-run, each output line appended by its own open, write and
#                close, against floor --locked (the page's lock held as the run holds it)
#                and floor (none).
#   per page     tamblet-run --whole-pages against floor --whole-pages.
#   --large      also a source of 200 MB (2.5 million lines) for 3 whole pages.
#
# Start-up is cancelled: each program's count for a tiny run (one page of a one-line
# source) is subtracted before dividing. Every program's pages are compared byte for
# byte with the run's first. Inputs and pages live in a temporary folder, removed at the
# end.
set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ] || [ $# -gt 2 ] || { [ $# -eq 2 ] && [ "$2" != --large ]; }; then
  echo "usage: $0 BUILD_DIR [--large]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
large=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runner=$build/cli/tamblet-run
floorProgram=$build/bench/floor
source "$here/inputs.sh"
need_built
command -v valgrind >/dev/null || { echo "$0: needs valgrind" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tamblet-instructions-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# instructions SIDE NAME LINE: the user-space instructions of one run of SIDE on the batch
# NAME, whose pages go to out/SIDE.
instructions() {
  local out=out/$1
  rm -rf "$out"
  mkdir -p "$out"
  side_command "$1" "$2" "$3" "$out"
  valgrind --tool=callgrind --callgrind-out-file="$out.cg" "${cmd[@]}" >/dev/null 2>"$out.log" ||
    { cat "$out.log" >&2; exit 1; }
  awk '/^(summary|totals):/ { print $2; exit }' "$out.cg"
}

# The tiny run of each side: what starting it and one page of two lines cost.
batch tiny 1 1
declare -A start
for side in run run-whole floor floor-locked floor-whole; do
  start[$side]=$(instructions "$side" tiny 1)
done

# measure NAME LINES BLOCKS LINE: the batch's counts net of start-up, each side's pages
# checked against the run's; sets lines (output lines) and net[SIDE].
declare -A net
measure() {
  local side
  batch "$1" "$2" "$3"
  lines=$(($3 * ($2 + 5)))
  rm -rf reference
  for side in "${@:5}"; do
    net[$side]=$(($(instructions "$side" "$1" "$4") - ${start[$side]}))
    if [ -d reference ]; then
      diff -r reference "out/$side" >/dev/null ||
        { echo "$0: the pages of $side differ from tamblet-run's" >&2; exit 1; }
    else
      mv "out/$side" reference
    fi
    rm -rf "out/$side"
  done
  rm -rf "$1" "$1.html" "$1.txt" reference
}

# perLine / perPage NAME TITLE LINES BLOCKS LINE: one line of figures for the batch.
perLine() {
  measure "$1" "$3" "$4" "$5" run floor-locked floor
  awk -v title="$2" -v n="$lines" -v r="${net[run]}" -v l="${net[floor-locked]}" -v f="${net[floor]}" 'BEGIN {
    printf "%-24s per line     run %6.1f, locked floor %6.1f (%.2fx), floor %6.1f (%.2fx) instructions an output line\n",
      title, r / n, l / n, r / l, f / n, r / f }'
}
perPage() {
  measure "$1" "$3" "$4" "$5" run-whole floor-whole
  awk -v title="$2" -v n="$lines" -v p="$4" -v r="${net[run-whole]}" -v f="${net[floor-whole]}" 'BEGIN {
    printf "%-24s whole pages  run %9.0f, floor %9.0f instructions a page (%.2fx); %.1f and %.1f an output line\n",
      title, r / p, f / p, r / f, r / n, f / n }'
}

echo "instructions net of start-up (a tiny run: tamblet-run $((start[run] / 1000)) K, --whole-pages $((start[run-whole] / 1000)) K, floor $((start[floor] / 1000)) K)"
perLine short "300 pages x 1,005 lines" 1000 300 500
perPage short "300 pages x 1,005 lines" 1000 300 500
perLine small "10,000 pages x 105 lines" 100 10000 50
perPage small "10,000 pages x 105 lines" 100 10000 50
if [ "$large" = --large ]; then
  perPage large "200 MB x 3 pages" 2500000 3 1250000
fi
