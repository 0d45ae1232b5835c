#!/usr/bin/env bash
# Makes the Windows release from the built files:
#   make_release.sh STAGE NSI ZIP SETUP FILE...
# STAGE, a folder named as the release (tamblet-<version>), is made afresh with the
# FILEs, in their order; ZIP holds that folder, SETUP is the installer makensis makes
# from NSI (which takes its files from STAGE), and SHA256SUMS beside them lists both.
# Ends by listing the two with their sizes in bytes, the release's own measure of them.
# The zip's bytes depend only on the files: every time stamp is SOURCE_DATE_EPOCH, or
# the time of the current commit, the modes are fixed, and zip -X stores no owner and no
# extra times.
set -euo pipefail
stage=$1 nsi=$2 zipfile=$3 setup=$4
shift 4
for tool in zip makensis sha256sum; do
  command -v "$tool" >/dev/null || {
    echo "$0: $tool is missing (scripts/install_dependencies.sh installs it)" >&2
    exit 1
  }
done
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}

rm -rf "$stage"
mkdir -p "$stage" "$(dirname "$zipfile")" "$(dirname "$setup")"
entries=()
for file in "$@"; do
  name=$(basename "$file")
  case $name in
    *.txt)
      # Notepad before Windows 10 reads a text file as UTF-8 only after a byte order mark.
      { printf '\357\273\277'; cat "$file"; } >"$stage/$name"
      chmod 0644 "$stage/$name"
      ;;
    *)
      cp "$file" "$stage/$name"
      chmod 0755 "$stage/$name"
      ;;
  esac
  entries+=("$(basename "$stage")/$name")
done
chmod 0755 "$stage"
touch -d "@$epoch" "$stage" "$stage"/*

rm -f "$zipfile"
# Zip keeps local times: in UTC they are the same on every machine.
(cd "$(dirname "$stage")" && TZ=UTC zip -X -9 -q "$zipfile" "$(basename "$stage")/" "${entries[@]}")
makensis -V2 -INPUTCHARSET UTF8 "$nsi"
(cd "$(dirname "$zipfile")" && sha256sum "$(basename "$zipfile")" "$(basename "$setup")" >SHA256SUMS)
for file in "$zipfile" "$setup"; do
  printf '%s: %s bytes\n' "$file" "$(stat -c %s "$file")"
done
