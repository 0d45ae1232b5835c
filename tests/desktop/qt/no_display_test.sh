#!/usr/bin/env bash
# tamblet where no display can be opened: one line on standard error that says so, and
# status 1 (not Qt's abort). Usage: no_display_test.sh TAMBLET
set -uo pipefail
program=$(realpath "$1")
shift
source "$(dirname "$0")/../../support/checks.sh"

# An X display number nobody serves.
n=90
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done

# name | the display variables set (none of DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM
# otherwise) | the line on standard error
cases=(
  "nothing set||tamblet: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; start it from a desktop session, or on a virtual X server: xvfb-run -a tamblet"
  "X display not served|DISPLAY=:$n|tamblet: no display: cannot connect to the X display \":$n\""
  "Wayland display not served|WAYLAND_DISPLAY=no-compositor|tamblet: no display: cannot connect to the Wayland display \"no-compositor\""
  "Wayland asked for, neither served|DISPLAY=:$n WAYLAND_DISPLAY=no-compositor QT_QPA_PLATFORM=wayland;xcb|tamblet: no display: cannot connect to the Wayland display \"no-compositor\" or to the X display \":$n\""
)
mkdir "$dir/runtime"
chmod 700 "$dir/runtime"
for row in "${cases[@]}"; do
  IFS='|' read -r name environment line <<<"$row"
  read -ra settings <<<"$environment"
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    XDG_RUNTIME_DIR="$dir/runtime" "${settings[@]}" "$program" >"$dir/out" 2>"$dir/err")
  check "$name: status" 1 "$?"
  check "$name: standard error" "$line" "$(cat "$dir/err")"
  check "$name: standard output" "" "$(cat "$dir/out")"
  # Nothing of the program's own made in the start-up folder, a core dump least of all.
  check "$name: files left" "err out runtime" "$(ls "$dir" | tr '\n' ' ' | sed 's/ $//')"
done

# The command line, which needs no display: --help and --version print and end the
# program with status 0; anything else is refused in one line with status 2.
# arguments # status # standard output's first line # standard error
arguments=(
  "--help#0#Usage: tamblet [--help | --version]#"
  "--version#0#tamblet VERSION#"
  "--bogus#2##tamblet: unrecognized argument '--bogus'; try 'tamblet --help'"
  "page.html#2##tamblet: unrecognized argument 'page.html'; try 'tamblet --help'"
  "--help=x#2##tamblet: unrecognized argument '--help=x'; try 'tamblet --help'"
  "--version --help#2##tamblet: extra argument '--help'; try 'tamblet --help'"
)
for row in "${arguments[@]}"; do
  IFS='#' read -r words status first line <<<"$row"
  read -ra given <<<"$words"
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    XDG_RUNTIME_DIR="$dir/runtime" "$program" "${given[@]}" >"$dir/out" 2>"$dir/err")
  check "$words: status" "$status" "$?"
  shown=$(head -1 "$dir/out")
  [[ $first == *VERSION && $shown =~ ^tamblet\ [0-9]+\.[0-9]+\.[0-9]+$ ]] && first=$shown
  check "$words: standard output" "$first" "$shown"
  check "$words: standard error" "$line" "$(cat "$dir/err")"
  check "$words: widest line fits 80 columns" yes \
    "$([ "$(LC_ALL=C.UTF-8 wc -L <"$dir/out")" -le 80 ] && echo yes || echo no)"
done
# The rest of --version: the copyright, from the identity's year and maker, and the
# licence.
(cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version >"$dir/out")
check "--version: copyright and licence" "Copyright (C) 2026 Rorode.
License MIT: <https://opensource.org/licenses/MIT>." "$(tail -n +2 "$dir/out")"

# --help and --version that cannot be written (a full disk) are a failure: status 1 and
# one line on standard error. A Linux device.
for what in --help --version; do
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$what" \
    >/dev/full 2>"$dir/err")
  check "$what to a full disk: status" 1 "$?"
  check "$what to a full disk: standard error" "tamblet: write error" "$(cat "$dir/err")"
done

finish "tamblet without a display"
