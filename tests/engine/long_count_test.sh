#!/usr/bin/env bash
# A source of more lines than 32 bits count: 2^31 + 1 line breaks (2 GiB) are counted
# whole by the run's range check. Slow (a minute or more) and large, so it has a label and
# a make target of its own (make test-long).
# Usage: long_count_test.sh [EMULATOR] PATH_TO_REPLICATE
set -u
replicate=("$@")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
# Room for the 2 GiB source with some to spare; a machine without it skips the test.
free_kib=$(df -Pk . | awk 'NR == 2 {print $4}')
if [ "$free_kib" -lt $((3 * 1024 * 1024)) ]; then
  echo "long count: skipped, only $((free_kib / 1024)) MiB free in $dir"
  exit 77
fi
head -c $((2147483648 + 1)) /dev/zero | tr '\0' '\r' > src.html
printf 'tpl.kvz\r\n#' > setup.ini
printf 'X\r\n#\r\n' > tpl.kvz
err=$("${replicate[@]}" "$dir" src.html 0 out 2>&1)
expected="Line number 0 is out of range (1 to 2147483649)"
if [ "$err" != "$expected" ]; then
  printf 'FAIL\n  expected: %s\n  actual:   %s\n' "$expected" "$err"
  exit 1
fi
echo "long count: passed"
