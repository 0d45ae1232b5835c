#!/usr/bin/env bash
# The large run under Wine, against the bare Win32 loop doing the same work:
# windows_bench.sh BUILD_WINDOWS_FOLDER [RUNS]
# The workload: a source page of 1,000 lines of 80 bytes, a templates file of 300 blocks
# of 5 lines ended by "#" lines, insertion before line 500: 300 pages of 1,005 lines.
# Both programs are timed as whole processes under Wine (its start-up included) and
# their pages compared byte for byte first; prints the median wall time of each. Then
# tamblet-run.exe --whole-pages on the same batch, its pages compared with the others.
set -euo pipefail
build=$(cd "$1" && pwd)
emulator=$(cd "$(dirname "$0")/../cmake" && pwd)/wine-run.sh
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk 'BEGIN {
  for (i = 1; i <= 1000; i++) {
    line = sprintf("<p class=\"s\">Source line %d: ", i)
    while (length(line) < 74) line = line sprintf("%c", 97 + (i + length(line)) % 26)
    printf "%s</p>\r\n", line
  }
}' > "$work/source.html"
awk 'BEGIN {
  for (k = 1; k <= 300; k++) {
    for (j = 1; j <= 5; j++)
      printf "<a href=\"https://example.org/links/%d-%d.html\">back-link %d.%d</a>\r\n", k, j, k, j
    printf "#\r\n"
  }
}' > "$work/templates.txt"
printf 'templates.txt\r\n#' > "$work/setup.ini"
mkdir "$work/run" "$work/ref" "$work/whole"
cd "$work"
export WINEPREFIX=$build/wine-prefix
wineserver -p60 >/dev/null 2>&1 || true
run=("$emulator" "$build/bench/replicate.exe" . source.html 500 run/page)
ref=("$emulator" "$build/bench/append_loop.exe" source.html templates.txt 500 ref/page)
whole=("$emulator" "$build/cli/tamblet-run.exe" --quiet --whole-pages --settings-dir . source.html 500 whole/page)
"${run[@]}"
"${ref[@]}"
"${whole[@]}"
for k in 1 150 300; do
  cmp "run/page$k.html" "ref/page$k.html"
  cmp "run/page$k.html" "whole/page$k.html"
done
echo "pages agree: $(ls run | wc -l), $(ls ref | wc -l) and $(ls whole | wc -l)"
# Median wall time of runs runs of a command, in seconds.
median() {
  local times=() start
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s.%N)
    "$@"
    times+=("$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { print a - b }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.2f", t[int((NR + 1) / 2)] }'
}
a=$(median "${run[@]}")
b=$(median "${ref[@]}")
echo "replicate.exe: $a s, append_loop.exe: $b s, ratio $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')"
c=$(median "${whole[@]}")
echo "tamblet-run.exe --whole-pages: $c s"
