#!/usr/bin/env bash
# Every option tamblet-run's --help lists is written up where its users read: the
# manual page, the command-line page of the docs, and the README.txt of the Windows
# release.
# Usage: documented_options_test.sh SOURCE_DIR [EMULATOR] PATH_TO_TAMBLET_RUN
set -u
source_dir=$1
shift
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

"$@" --help >"$dir/help" 2>"$dir/help.err"
status=$?
options=$(tr -d '\r' <"$dir/help" | grep -oE '^  --[a-z-]+' | sed 's/^  //')
check "--help lists its options" yes "$([ -n "$options" ] && echo yes || echo no)"
if [ -z "$options" ]; then
  # What the program gave instead tells a help text gone wrong from a run that never
  # got as far as writing one.
  echo "--help: status $status, $(wc -c <"$dir/help") bytes on standard output:"
  cat -A "$dir/help" | head -20
  echo "standard error:"
  cat -A "$dir/help.err" | head -20
fi
documents=(data/tamblet-run.1 docs/command-line.md packaging/windows/README.txt.in)
for document in "${documents[@]}"; do
  # The manual page writes a "-" as "\-".
  text=$(sed 's/\\-/-/g' "$source_dir/$document")
  for option in $options; do
    found=$(grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$text" && echo yes || echo no)
    check "$document names $option" yes "$found"
  done
done

finish "documented options"
