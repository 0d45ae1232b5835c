# What the script tests share, sourced by them after they take their arguments: a fresh
# folder $dir, removed at exit; check compares one result and counts the failures;
# finish reports them and gives the test's status. A test given an emulator before the
# program ([EMULATOR] PROGRAM, as CTest passes Wine in the Windows build) has
# emulated=yes; a Windows program's text output ends its lines in CR LF, which check
# drops from the actual value then.

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

emulated=$([ $# -gt 1 ] && echo yes || echo no)

failures=0
check() {  # check NAME EXPECTED ACTUAL
  local actual=$3
  if [ "$emulated" = yes ]; then actual=${actual//$'\r'/}; fi
  if [ "$2" != "$actual" ]; then
    printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$actual"
    failures=$((failures + 1))
  fi
}

finish() {  # finish WHAT: prints the outcome and exits 1 when a check failed
  if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
  fi
  echo "$1: all checks passed"
  exit 0
}
