#!/usr/bin/env bash
# The makefile of the command-line page (docs/command-line.md) works as written: in a fresh folder
# with the files it names, make writes the pages and its stamp, a second make does
# nothing, and a changed templates file makes it run again, without the pages of the
# longer series before. The manual page shows the same makefile.
# Usage: makefile_example_test.sh SOURCE_DIR PATH_TO_TAMBLET_RUN
set -u
source_dir=$1
tamblet_run=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# The page's one make block, and the manual page's example after "from a makefile".
example=$(sed -n '/^```make$/,/^```$/{/^```/d;p}' "$source_dir/docs/command-line.md")
manual=$(sed -n '/from a makefile/,/^\.EE$/p' "$source_dir/data/tamblet-run.1" |
  sed -n '/^\.EX$/,/^\.EE$/{/^\.E[XE]$/d;p}' | sed 's/\\-/-/g')
check "the command-line page has the example" yes "$([ -n "$example" ] && echo yes || echo no)"
check "the manual page shows the command-line page's makefile" "$example" "$manual"

mkdir -p "$dir/site/conf"
cd "$dir/site"
printf '%s\n' "$example" > Makefile
printf 'links.kvz\r\n#' > conf/setup.ini
printf 'A\r\n#\r\nB\r\n#\r\nC\r\n#\r\n' > links.kvz
for k in $(seq 1 12); do printf 'line %d\r\n' "$k"; done > index.html
# make as a user starts it: nothing of the make that runs this test.
run_make() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH="$(dirname "$tamblet_run"):$PATH" make "$@"; }

out=$(run_make 2>&1); rc=$?
check "first make: status" 0 "$rc"
check "first make: pages" "out/page1.html out/page2.html out/page3.html out/pages.done" \
  "$(echo out/*)"
check "first make: page 2 has block 2 before line 12" "B" "$(sed -n '12p' out/page2.html | tr -d '\r')"

out=$(run_make 2>&1); rc=$?
check "second make: status" 0 "$rc"
check "second make: nothing to do" "make: 'out/pages.done' is up to date." "$out"

# A newer templates file with two blocks: the series is made again, and page 3 is gone.
# (What make made is set an hour back, so the templates are newer whatever the clock's step.)
touch -d '1 hour ago' index.html conf/setup.ini links.kvz out/*
printf 'X\r\n#\r\nY\r\n#\r\n' > links.kvz
out=$(run_make 2>&1); rc=$?
check "make after a change: status" 0 "$rc"
check "make after a change: pages" "out/page1.html out/page2.html out/pages.done" "$(echo out/*)"
check "make after a change: page 1" "X" "$(sed -n '12p' out/page1.html | tr -d '\r')"

finish "makefile example"
