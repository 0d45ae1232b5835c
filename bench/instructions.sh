#!/usr/bin/env bash
# instructions.sh BUILD_DIR [--large]: the run's own cost in user-space instructions, counted
# by callgrind for whole processes, against the floor program (bench/floor.c) writing the
# same pages. Instruction counts do not move with the machine's load, so these figures can
# be compared from one build to the next.
#
#   per line     300 pages of 1,005 lines (a source of 1,000 lines of 80 bytes, blocks of 5
#                lines inserted before line 500), each output line appended by its own
#                open, write and close: BUILD_DIR/bench/replicate against floor.
#   whole pages  the same pages, each written at once: tamblet-run --whole-pages against
#                floor --whole-pages.
#   tiny run     3 pages of a 10-line source: what starting the program costs.
#   --large      also a source of 200 MB (2.5 million lines) for 3 whole pages: instructions
#                and peak resident memory (needs /usr/bin/time), against the largest page.
#
# Every program's pages are compared byte for byte with the floor's first. Inputs and
# pages live in a temporary folder that is removed at the end.
set -euo pipefail
export LC_ALL=C  # a decimal point in the shell's clock and in the figures

if [ $# -lt 1 ] || [ $# -gt 2 ] || { [ $# -eq 2 ] && [ "$2" != --large ]; }; then
  echo "usage: $0 BUILD_DIR [--large]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
large=${2:-}
replicate=$build/bench/replicate
runner=$build/cli/tamblet-run
floorProgram=$build/bench/floor
for program in "$replicate" "$runner" "$floorProgram"; do
  [ -x "$program" ] || { echo "$0: no $program; build first" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "$0: needs valgrind" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tamblet-instructions-XXXXXX")
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/inputs.sh"

# instructions OUT COMMAND...: the user-space instructions of one run of COMMAND.
instructions() {
  local out=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>"$out.log" ||
    { cat "$out.log" >&2; exit 1; }
  awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

# same FOLDER FOLDER: the two folders hold the same pages, byte for byte.
same() {
  diff -r "$1" "$2" >/dev/null || { echo "$0: pages in $1 and $2 differ" >&2; exit 1; }
}

# perline NAME SOURCE LINE BLOCKS / whole NAME SOURCE LINE BLOCKS: instructions of the run
# and of the floor for the same pages, written line by line or page by page, into run and
# floor. The templates file is NAME.txt, named in setup.ini.
inputs() {
  templates "$4" >"$work/$1.txt"
  printf '%s\r\n#' "$work/$1.txt" >"$work/setup.ini"
  rm -rf "${work:?}/$1"
  mkdir -p "$work/$1"/{run,floor}
}
perline() {
  inputs "$@"
  run=$(instructions "$work/$1/run.cg" "$replicate" "$work" "$2" "$3" "$work/$1/run/page")
  floor=$(instructions "$work/$1/floor.cg" "$floorProgram" "$2" "$work/$1.txt" "$3" \
    "$work/$1/floor/page" '#')
  same "$work/$1/floor" "$work/$1/run"
  rm -rf "${work:?}/$1"
}
whole() {
  inputs "$@"
  run=$(instructions "$work/$1/run.cg" "$runner" --quiet --whole-pages --settings-dir "$work" \
    "$2" "$3" "$work/$1/run/page")
  floor=$(instructions "$work/$1/floor.cg" "$floorProgram" --whole-pages "$2" "$work/$1.txt" \
    "$3" "$work/$1/floor/page" '#')
  same "$work/$1/floor" "$work/$1/run"
  rm -rf "${work:?}/$1"
}

source_page 1000 >"$work/source1000.html"
lines=$((300 * 1005))
perline short "$work/source1000.html" 500 300
awk -v n="$lines" -v r="$run" -v f="$floor" 'BEGIN {
  printf "per line     300 pages of 1,005 lines: run %.1f, floor %.1f instructions an output line (%.2fx)\n",
    r / n, f / n, r / f }'
whole short "$work/source1000.html" 500 300
awk -v r="$run" -v f="$floor" 'BEGIN {
  printf "whole pages  the same pages: run %.1f M, floor %.1f M instructions (%.2fx)\n",
    r / 1e6, f / 1e6, r / f }'

# The tiny run: start-up and three pages of ten lines, instructions and median wall time.
source_page 10 >"$work/source10.html"
templates 3 >"$work/tiny.txt"
printf '%s\r\n#' "$work/tiny.txt" >"$work/setup.ini"
mkdir "$work/tiny"
tiny=$(instructions "$work/tiny.cg" "$runner" --quiet --settings-dir "$work" "$work/source10.html" 5 \
  "$work/tiny/page")
# The clock is the shell's own, so that no other program is started while it runs.
times=()
for _ in $(seq 21); do
  start=$EPOCHREALTIME
  "$runner" --quiet --settings-dir "$work" "$work/source10.html" 5 "$work/tiny/page"
  end=$EPOCHREALTIME
  times+=("$(awk -v a="$end" -v b="$start" 'BEGIN { print (a - b) * 1000 }')")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 11p)
awk -v i="$tiny" -v t="$median" \
  'BEGIN { printf "tiny run     tamblet-run, 3 pages of 15 lines: %.2f M instructions, %.2f ms (median of 21)\n", i / 1e6, t }'

if [ "$large" = --large ]; then
  [ -x /usr/bin/time ] || { echo "$0: --large needs /usr/bin/time" >&2; exit 1; }
  source_page 2500000 >"$work/source200mb.html"
  whole large "$work/source200mb.html" 1250000 3
  awk -v r="$run" -v f="$floor" 'BEGIN {
    printf "200 MB       source of 2.5 million lines, 3 whole pages: run %.1f M, floor %.1f M instructions (%.2fx)\n",
      r / 1e6, f / 1e6, r / f }'
  inputs large "$work/source200mb.html" 1250000 3
  kib=$(/usr/bin/time -f '%M' "$runner" --quiet --whole-pages --settings-dir "$work" \
    "$work/source200mb.html" 1250000 "$work/large/run/page" 2>&1 >/dev/null)
  page=$(stat -c %s "$work/large/run/page1.html")
  awk -v k="$kib" -v p="$page" 'BEGIN {
    printf "             peak RSS %.1f MiB, the page %.1f MiB: %.1f MiB above it\n",
      k / 1024, p / 1048576, k / 1024 - p / 1048576 }'
fi
