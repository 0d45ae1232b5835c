#!/usr/bin/env bash
# The headless driver end to end: exit status, what it prints, and the pages it writes.
# Usage: replicate_test.sh [EMULATOR] PATH_TO_REPLICATE
set -u
replicate=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

mkdir "$dir/start" "$dir/work"
cd "$dir/work"

err=$("${replicate[@]}" "$dir/start" src.html 1 out 2>&1 >/dev/null); rc=$?
check "missing settings: status" 1 "$rc"
check "missing settings: message" "File not found." "$err"

printf 'tpl.kvz\r\n#' > "$dir/start/setup.ini"
printf 'A\r\n#\r\nB\r\n#\r\n' > tpl.kvz
printf 'one\r\ntwo' > src.html
out=$("${replicate[@]}" "$dir/start" src.html 2 out 2>&1); rc=$?
check "run: status" 0 "$rc"
check "run: prints nothing" "" "$out"
check "run: page 1" "$(printf 'one\r\nA\r\ntwo\r\n' | od -c)" "$(od -c < out1.html)"
check "run: page 2" "$(printf 'one\r\nB\r\ntwo\r\n' | od -c)" "$(od -c < out2.html)"

err=$("${replicate[@]}" "$dir/start" src.html 7 out 2>&1); rc=$?
check "range: status" 1 "$rc"
check "range: message" "Line number 7 is out of range (1 to 2)" "$err"

err=$("${replicate[@]}" "$dir/start" src.html x out 2>&1)
check "number: message" "'x' is not a valid integer value." "$err"

err=$(echo "a stream the run must not read" | "${replicate[@]}" "$dir/start" "" 2 out 2>&1); rc=$?
check "empty source name: status" 1 "$rc"
check "empty source name: message" "I/O error 6." "$err"

# Past the file-size limit (1 KiB here) the run stops with the full-disk code instead of
# being killed; the page before stays whole. The limit is a POSIX process's.
if [ "$emulated" = no ]; then
  printf 'short\r\n#\r\n%01200d\r\n#\r\n' 0 > tpl.kvz
  err=$( (ulimit -f 1; "${replicate[@]}" "$dir/start" src.html 1 big) 2>&1); rc=$?
  check "file-size limit: status" 1 "$rc"
  check "file-size limit: message" "I/O error 112." "$err"
  check "file-size limit: page 1" "$(printf 'short\r\none\r\ntwo\r\n' | od -c)" "$(od -c < big1.html)"
  check "file-size limit: page 2 cut at the limit" 1024 "$(stat -c %s big2.html)"
fi

finish replicate
