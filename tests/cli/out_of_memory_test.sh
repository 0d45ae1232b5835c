#!/usr/bin/env bash
# A run that meets a failed allocation says so in the program's words, as the error box
# does, from every front end that runs from a shell: a source of one 200 MB line (a
# sparse file, so nothing is written) under a 100 MB address-space limit.
# Usage: out_of_memory_test.sh PATH_TO_TAMBLET_RUN PATH_TO_REPLICATE
set -u
tamblet_run=$1
replicate=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

cd "$dir"
printf 'tpl.kvz\r\n#' > setup.ini
printf 'A\r\n#\r\n' > tpl.kvz
truncate -s 200M src.html

for mode in "" --whole-pages; do
  err=$( (ulimit -v 100000; "$tamblet_run" ${mode:+"$mode"} src.html 1 out) 2>&1); rc=$?
  check "tamblet-run $mode: status" 1 "$rc"
  check "tamblet-run $mode: message" "tamblet-run: Out of memory." "$err"
done
err=$( (ulimit -v 100000; "$replicate" . src.html 1 out) 2>&1); rc=$?
check "replicate: status" 1 "$rc"
check "replicate: message" "Out of memory." "$err"

finish "out of memory"
