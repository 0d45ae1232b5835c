# What the script tests share, sourced by them: a fresh folder $dir, removed at exit;
# check compares one result and counts the failures; finish reports them and gives the
# test's status.

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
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
