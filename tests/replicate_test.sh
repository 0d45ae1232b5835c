#!/usr/bin/env bash
# The headless driver end to end: exit status, what it prints, and the pages it writes.
# Usage: replicate_test.sh [EMULATOR] PATH_TO_REPLICATE
set -u
replicate=("$@")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
# Under an emulator (Wine) the program is a Windows one, whose text output ends its
# lines in CR LF.
crlf=$([ $# -gt 1 ] && echo yes || echo no)
check() {  # check NAME EXPECTED ACTUAL
  local actual=$3
  if [ "$crlf" = yes ]; then actual=${actual//$'\r'/}; fi
  if [ "$2" != "$actual" ]; then
    printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$actual"
    failures=$((failures + 1))
  fi
}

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

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "replicate: all checks passed"
