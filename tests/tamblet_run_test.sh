#!/usr/bin/env bash
# tamblet-run end to end: for each case of the table, its exit status, what it prints on
# standard output and standard error, and, for the runs that write, the pages byte for
# byte. Usage: tamblet_run_test.sh [EMULATOR] PATH_TO_TAMBLET_RUN
set -u
run=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/support/checks.sh"

# The settings in conf/ name the templates file of the working folder; two blocks.
mkdir "$dir/conf" "$dir/work"
printf '%s/work/tpl.kvz\r\n#' "$dir" > "$dir/conf/setup.ini"
cd "$dir/work"
printf 'A\r\n#\r\nB\r\n#\r\n' > tpl.kvz
printf 'one\r\ntwo' > src.html
cp src.html p1.html
page1=$(printf 'one\r\nA\r\ntwo\r\n' | od -c)
page2=$(printf 'one\r\nB\r\ntwo\r\n' | od -c)
usage="Try 'tamblet-run --help' for more information."

# case_ NAME STATUS STDERR ARGS...: runs tamblet-run ARGS in the working folder, with no
# standard input, after removing the pages of an earlier case; nothing may reach
# standard output.
case_() {
  local name=$1 status=$2 stderr=$3 out err rc
  shift 3
  rm -f out*.html
  out=$("${run[@]}" "$@" 2>"$dir/err" </dev/null); rc=$?
  err=$(cat "$dir/err")
  check "$name: status" "$status" "$rc"
  check "$name: standard error" "$stderr" "$err"
  check "$name: standard output" "" "$out"
}
# pages NAME: the two pages of a successful run are there, byte for byte.
pages() {
  check "$1: page 1" "$page1" "$(od -c < out1.html 2>&1)"
  check "$1: page 2" "$page2" "$(od -c < out2.html 2>&1)"
  check "$1: no page 3" "no" "$([ -e out3.html ] && echo yes || echo no)"
}

# Runs that write every page.
case_ "run" 0 "" --settings-dir "$dir/conf" src.html 2 out; pages "run"
case_ "run with --settings-dir=DIR/" 0 "" "--settings-dir=$dir/conf/" src.html 2 out
pages "run with --settings-dir=DIR/"
if [ "$emulated" = yes ]; then  # Windows: its own delimiter ends the folder's name too
  case_ "run with --settings-dir=DIR\\" 0 "" "--settings-dir=$dir/conf\\" src.html 2 out
  pages "run with --settings-dir=DIR\\"
fi
cp "$dir/conf/setup.ini" .
case_ "run with the settings of the current folder" 0 "" src.html 2 out
pages "run with the settings of the current folder"
rm setup.ini

# Runs that stop: the error box's text after the program's name, status 1.
conf=(--settings-dir "$dir/conf")
case_ "missing settings" 1 "tamblet-run: File not found." src.html 2 out
case_ "missing settings folder" 1 "tamblet-run: Invalid filename." \
  --settings-dir "$dir/none" src.html 2 out
case_ "missing source" 1 "tamblet-run: File not found." "${conf[@]}" none.html 2 out
case_ "not a number" 1 "tamblet-run: '2x' is not a valid integer value." \
  "${conf[@]}" src.html 2x out
case_ "line out of range" 1 "tamblet-run: Line number 7 is out of range (1 to 2)" \
  "${conf[@]}" src.html 7 out
case_ "negative line after --" 1 "tamblet-run: Line number -1 is out of range (1 to 2)" \
  "${conf[@]}" -- src.html -1 out
case_ "folder of the pages missing" 1 "tamblet-run: Invalid filename." \
  "${conf[@]}" src.html 2 none/out
case_ "page over the open source" 1 "tamblet-run: I/O error 32." "${conf[@]}" p1.html 2 p
case_ "empty source name" 1 "tamblet-run: I/O error 6." "${conf[@]}" "" 2 out
check "empty source name: page 1 stays, empty" "" "$(cat out1.html 2>&1)"

# Command lines that name no run: status 2 and the GNU tools' words; nothing written.
case_ "unknown option" 2 "tamblet-run: unrecognized option '--force'"$'\n'"$usage" \
  --force src.html 2 out
case_ "unknown short option" 2 "tamblet-run: invalid option -- 'q'"$'\n'"$usage" \
  -q src.html 2 out
case_ "option without its argument" 2 \
  "tamblet-run: option '--settings-dir' requires an argument"$'\n'"$usage" --settings-dir
case_ "argument to --help" 2 \
  "tamblet-run: option '--help' doesn't allow an argument"$'\n'"$usage" --help=yes
case_ "empty settings folder" 2 "tamblet-run: the settings folder name is empty"$'\n'"$usage" \
  --settings-dir "" src.html 2 out
case_ "no operand" 2 "tamblet-run: missing operand"$'\n'"$usage"
case_ "two operands" 2 "tamblet-run: missing operand after '2'"$'\n'"$usage" src.html 2
case_ "four operands" 2 "tamblet-run: extra operand 'more'"$'\n'"$usage" \
  "${conf[@]}" src.html 2 out more
check "no page written by a wrong command line" "no" "$([ -e out1.html ] && echo yes || echo no)"

# --help and --version, on standard output, status 0, even with operands.
help=$("${run[@]}" --help src.html 2>&1); rc=$?
check "--help: status" 0 "$rc"
check "--help: usage line" "Usage: tamblet-run [--settings-dir DIR] SOURCE LINE BASE" \
  "$(head -n 1 <<<"$help")"
version=$("${run[@]}" --version 2>&1); rc=$?
check "--version: status" 0 "$rc"
check "--version: first line" "tamblet-run 2.0.0" "$(head -n 1 <<<"$version")"

finish tamblet-run
