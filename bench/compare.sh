#!/usr/bin/env bash
# compare.sh BUILD_DIR [ROUNDS]: tamblet-run against its yardsticks on three batches, as
# whole processes, start-up cancelled, the pages checked byte for byte.
#
#   batches      300 pages of 1,000 source lines (80 bytes, CR LF included), the block
#                inserted before line 500; 10,000 pages of 100 lines, before line 50; a
#                source of 200 MB (2.5 million lines) for 3 pages, before line 1,250,000.
#                Blocks are 5 lines, each ended by a "#" line (bench/inputs.sh).
#   line by line tamblet-run against bench/floor --locked (the page's lock held as the run
#                holds it) and bench/floor (no lock), on the first two batches (the third
#                would take minutes a run).
#   whole pages  tamblet-run --whole-pages against bench/floor --whole-pages, bench/peer.py
#                (Python 3) and bench/peer.awk (gawk), on all three.
#
# Each round runs every program of a group once, each into a fresh folder after the file
# system's dirty pages are written out (untimed), in turn: forwards in odd rounds and
# backwards in even ones (A B C, C B A, ...), so that a drift of the machine's speed
# falls on every side alike. Start-up is cancelled by subtracting from each time the
# median of the same program's tiny run (one page of a one-line source, measured the same
# way, alternated too): what is left is the batch's own work. Subtracting a smaller
# batch instead would also cancel what each program does once a run (a script's one read
# of the source), which is part of what is compared. The ratio printed is the median of
# the rounds' ratios run / other: below 1 the run is faster. The pages of every program
# are compared with tamblet-run's in the first round (all of the programs are
# deterministic), both of the run's modes included; a difference fails the script.
#
# ROUNDS (default 5) is the rounds of each group; the two slow ones (line by line on 10,000
# pages, the 200 MB batch) make half as many, and at least 3. The pages live in a
# temporary folder made in BUILD_DIR (a disk's file system, as a user's pages are;
# BENCH_DIR names another folder to make it in, a tmpfs for one), removed at the end.
# Times are the shell's own clock, so that nothing else is started around a timed run.
set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [ROUNDS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
rounds=${2:-5}
slow=$(((rounds + 1) / 2 > 3 ? (rounds + 1) / 2 : 3))
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runner=$build/cli/tamblet-run
floorProgram=$build/bench/floor
source "$here/inputs.sh"
need_built
# Debian's interpreter, not a wrapper that a version manager may put first on the path.
python=$(command -v /usr/bin/python3 || command -v python3) ||
  { echo "$0: needs python3" >&2; exit 1; }
command -v gawk >/dev/null || { echo "$0: needs gawk" >&2; exit 1; }

work=$(mktemp -d "${BENCH_DIR:-$build}/tamblet-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# timed NAME INPUT: one run into the fresh folder out/NAME; prints its milliseconds.
timed() {
  local out=out/$1 start end
  rm -rf "$out"
  mkdir -p "$out"
  sync -f .
  side_command "$1" "$2" "$([ "$2" = tiny ] && echo 1 || echo "$line")" "$out"
  start=$EPOCHREALTIME
  "${cmd[@]}" >/dev/null || { echo "$0: $1 failed on $2" >&2; exit 1; }
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

batch tiny 1 1

# startup SIDE...: the median of 11 tiny runs of each side not yet measured, alternated,
# into start[SIDE].
declare -A start
startup() {
  local sides=() order i side
  declare -A tiny=()
  for side in "$@"; do [ -n "${start[$side]+set}" ] || sides+=("$side"); done
  [ ${#sides[@]} -gt 0 ] || return 0
  for i in $(seq 11); do
    order=("${sides[@]}")
    if [ $((i % 2)) -eq 0 ]; then mapfile -t order < <(printf '%s\n' "${sides[@]}" | tac); fi
    for side in "${order[@]}"; do tiny[$side]+="$(timed "$side" tiny) "; done
  done
  for side in "${sides[@]}"; do
    start[$side]=$(printf '%s\n' ${tiny[$side]} | median)
  done
}

# same SIDE REFERENCE: out/SIDE holds the pages of REFERENCE, byte for byte.
same() {
  diff -r "$2" "out/$1" >/dev/null || { echo "$0: the pages of $1 differ from tamblet-run's" >&2; exit 1; }
}

# group TITLE ROUNDS RUN OTHER...: ROUNDS rounds of RUN and the others, alternated; a line
# a pair: the medians net of start-up, and the median of the rounds' ratios.
group() {
  local title=$1 count=$2 run=$3
  shift 3
  local others=("$@") sides=("$run" "$@") order r side
  declare -A times=()
  startup "${sides[@]}"
  for r in $(seq "$count"); do
    order=("${sides[@]}")
    if [ $((r % 2)) -eq 0 ]; then mapfile -t order < <(printf '%s\n' "${sides[@]}" | tac); fi
    for side in "${order[@]}"; do
      times[$side]+="$(timed "$side" "$batchName") "
      if [ "$r" -eq 1 ]; then
        if [ ! -d reference ]; then cp -r "out/$side" reference; else same "$side" reference; fi
      fi
    done
  done
  for side in "${others[@]}"; do
    paste <(printf '%s\n' ${times[$run]}) <(printf '%s\n' ${times[$side]}) |
      awk -v title="$title" -v name="$side" -v sr="${start[$run]}" -v so="${start[$side]}" \
        -v lines="$outputLines" -v pages="$pages" '
        { run[NR] = $1 - sr; other[NR] = $2 - so; ratio[NR] = run[NR] / other[NR] }
        function median(a, n,    i, j, t) {  # sorts a[1..n] in place (few values)
          for (i = 2; i <= n; i++) {
            for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
          }
          return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        END {
          r = median(run, NR); o = median(other, NR)
          printf "%-13s %-14s %9.1f %9.1f %7.2f %9.3f %9.1f  (%d rounds)\n", title, name, r, o,
            median(ratio, NR), r * 1000 / lines, r * 1000 / pages, NR
        }'
  done
}

printf '%-13s %-14s %9s %9s %7s %9s %9s\n' "" "against" "run ms" "other ms" "ratio" "us/line" "us/page"
# name:source lines:pages:insertion line:rounds whole pages:rounds line by line (0: none)
for shape in "short:1000:300:500:$rounds:$rounds" "small:100:10000:50:$rounds:$slow" "large:2500000:3:1250000:$slow:0"; do
  IFS=: read -r batchName sourceLines pages line wholeRounds lineRounds <<<"$shape"
  rm -rf reference out
  batch "$batchName" "$sourceLines" "$pages"
  outputLines=$((pages * (sourceLines + 5)))
  printf '%s\n' "-- $pages pages of $sourceLines source lines ($(stat -c %s "$batchName.html") bytes), $outputLines output lines"
  group "whole pages" "$wholeRounds" run-whole floor-whole python gawk
  if [ "$lineRounds" -gt 0 ]; then group "line by line" "$lineRounds" run floor-locked floor; fi
  rm -rf reference out "$batchName" "$batchName.html" "$batchName.txt"
done
echo "(ms: medians net of start-up; ratio: the median of the rounds' run / other; us: the run's per"
printf ' output line and per page. Start-up subtracted, ms:'
for side in run run-whole floor floor-locked floor-whole python gawk; do printf ' %s %s' "$side" "${start[$side]}"; done
echo ")"
echo "(aims: whole pages at most 1.05 against the floor and below 1.00 against both scripts;"
echo " line by line at most 1.05 against the locked floor)"
