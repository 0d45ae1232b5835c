#!/usr/bin/env bash
# peak_rss.sh BUILD_DIR: peak resident memory of one replication run (BUILD_DIR/bench/replicate)
# for growing numbers of pages and growing sources. A run holds one line at a time plus
# fixed buffers, so the figure must stay flat with the pages and the number of source lines,
# and follow only the longest line. Beside it the same run with whole pages
# (BUILD_DIR/cli/tamblet-run --whole-pages), which also holds one page: flat with the
# pages, following the largest page: a source of 200 MB (2.5 million lines) for 3 whole
# pages is measured that way alone, beside its page (line by line it would take minutes).
# Inputs and pages live in a temporary folder that is removed at the end. Needs
# /usr/bin/time (Debian package "time").
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
replicate="$(cd "$1" && pwd)/bench/replicate"
run="$(cd "$1" && pwd)/cli/tamblet-run"
for program in "$replicate" "$run"; do
  if [ ! -x "$program" ]; then
    echo "$0: no $program; build first" >&2
    exit 1
  fi
done
if [ ! -x /usr/bin/time ]; then
  echo "$0: needs /usr/bin/time (apt-get install time)" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/tamblet-rss-XXXXXX")"
trap 'rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/inputs.sh"

source_page 1000 >"$work/lines1000.html"
source_page 100000 >"$work/lines100000.html"
source_page 2500000 >"$work/lines2500000.html"
{ head -c $((50 * 1024 * 1024)) /dev/zero | tr '\0' 'x'; printf '\r\n'; } >"$work/line50mb.html"
for blocks in 3 30 3000; do templates "$blocks" >"$work/templates$blocks.txt"; done

# peak TITLE BLOCKS COMMAND...: the peak RSS of one run of COMMAND, in KiB, after which
# its pages are checked and removed.
peak() {
  local title="$1" blocks="$2" kib pages
  shift 2
  mkdir "$work/out"
  kib=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null)
  pages=$(find "$work/out" -type f | wc -l)
  rm -rf "$work/out"
  if [ "$pages" -ne "$blocks" ]; then
    echo "$title: $pages pages instead of $blocks: $kib" >&2
    exit 1
  fi
  echo "$kib"
}

# measure TITLE SOURCE LINE BLOCKS [--whole-only]: one run each way, or with whole pages
# alone; the whole pages' figure is left in whole.
measure() {
  local title="$1" source="$2" line="$3" blocks="$4" perLine=-
  printf '%s\r\n#' "$work/templates$blocks.txt" >"$work/setup.ini"
  if [ "${5:-}" != --whole-only ]; then
    perLine="$(peak "$title" "$blocks" "$replicate" "$work" "$source" "$line" "$work/out/page") KiB"
  fi
  whole=$(peak "$title, whole pages" "$blocks" \
    "$run" --whole-pages --settings-dir "$work" "$source" "$line" "$work/out/page")
  printf '%-36s %6d %12d %14s %10d KiB\n' "$title" "$blocks" "$(stat -c %s "$source")" \
    "$perLine" "$whole"
}

printf '%-36s %6s %12s %14s %14s\n' "source" "pages" "source bytes" "peak RSS" "whole pages"
# The floor: the programs started and stopped at their usage messages, no run.
floor=$( (/usr/bin/time -f '%M' "$replicate" || true) 2>&1 >/dev/null | tail -n 1)
floorRun=$( (/usr/bin/time -f '%M' "$run" || true) 2>&1 >/dev/null | tail -n 1)
printf '%-36s %6s %12s %10d KiB %10d KiB\n' "(none: the program alone)" "-" "-" "$floor" "$floorRun"
measure "1,000 lines of 80 bytes" "$work/lines1000.html" 500 30
measure "1,000 lines of 80 bytes" "$work/lines1000.html" 500 3000
measure "100,000 lines of 80 bytes" "$work/lines100000.html" 50000 3
measure "one line of 50 MiB" "$work/line50mb.html" 1 3
measure "2,500,000 lines of 80 bytes (200 MB)" "$work/lines2500000.html" 1250000 3 --whole-only
page=$(($(stat -c %s "$work/lines2500000.html") + $(head -n 5 "$work/templates3.txt" | wc -c)))
awk -v k="$whole" -v p="$page" 'BEGIN {
  printf "200 MB whole pages: peak %.1f MiB, the page %.1f MiB: %.1f MiB above it (aim: 4 at most)\n",
    k / 1024, p / 1048576, k / 1024 - p / 1048576 }'
