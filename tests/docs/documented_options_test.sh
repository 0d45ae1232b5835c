#!/usr/bin/env bash
# Every option tamblet-run's --help lists is written up where its users read: the
# manual page, the command-line page of the docs, and the README.txt of the Windows
# release.
# Usage: documented_options_test.sh SOURCE_DIR [EMULATOR] PATH_TO_TAMBLET_RUN
set -u
source_dir=$1
shift
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

options=$("$@" --help | tr -d '\r' | grep -oE '^  --[a-z-]+' | sed 's/^  //')
check "--help lists its options" yes "$([ -n "$options" ] && echo yes || echo no)"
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
