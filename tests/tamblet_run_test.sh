#!/usr/bin/env bash
# tamblet-run end to end: for each case of the table, its exit status, what it prints on
# standard output and standard error, and, for the runs that write, the pages byte for
# byte; the runs both line by line and with --whole-pages; and, given the pseudo-terminal
# helper, the progress line on a terminal.
# Usage: tamblet_run_test.sh [--pty PTY_RUN] [EMULATOR] PATH_TO_TAMBLET_RUN
set -u
shopt -s extglob
pty=
if [ "${1-}" = --pty ]; then
  pty=$2
  shift 2
fi
run=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/support/checks.sh"

# The settings in conf/ name the templates file of the working folder; two blocks.
mkdir "$dir/conf" "$dir/work" "$dir/links"
printf '%s/work/tpl.kvz\r\n#' "$dir" > "$dir/conf/setup.ini"
printf 'links.kvz\r\n#' > "$dir/links/setup.ini"
cd "$dir/work"
printf 'A\r\n#\r\nB\r\n#\r\n' > tpl.kvz
printf 'one\r\ntwo' > src.html
cp src.html p1.html
page1=$(printf 'one\r\nA\r\ntwo\r\n' | od -c)
page2=$(printf 'one\r\nB\r\ntwo\r\n' | od -c)
usage="Try 'tamblet-run --help' for more information."

# stop FILE MESSAGE: what a run that stops prints, naming the file the failure concerns.
stop() { echo "tamblet-run: $1: $2"; }
# The name of setup.ini in a folder, joined with the system's delimiter.
settings_in() { if [ "$emulated" = yes ]; then echo "$1\\setup.ini"; else echo "$1/setup.ini"; fi; }
# A page over a file the run has open for reading: the program finds it on Linux, and says
# "I/O error 32."; on Windows the system does, and its own words follow, in the language
# of the system (matched as a pattern).
if [ "$emulated" = yes ]; then
  over_source="glob:tamblet-run: p1.html: I/O error 32 (?*)"
else
  over_source="tamblet-run: p1.html: I/O error 32."
fi

# case_ NAME STATUS STDERR ARGS...: runs tamblet-run ARGS in the working folder, with no
# standard input, after removing the pages of an earlier case; nothing may reach
# standard output.
case_() {
  local name=$1 status=$2 stderr=$3 out err rc
  shift 3
  rm -f out*.html
  out=$("${run[@]}" "$@" 2>"$dir/err" </dev/null); rc=$?
  err=$(cat "$dir/err")
  # A "glob:" STDERR is a pattern.
  if [[ $stderr == glob:* && ${err//$'\r'/} == ${stderr#glob:} ]]; then err=$stderr; fi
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

# The runs, line by line (no option) and with --whole-pages: the same pages, messages
# and statuses.
conf=(--settings-dir "$dir/conf")
for mode in "" --whole-pages; do
  m=(${mode:+"$mode"})
  # Runs that write every page.
  case_ "run $mode" 0 "" "${m[@]}" --settings-dir "$dir/conf" src.html 2 out; pages "run $mode"
  case_ "run with the options after the operands $mode" 0 "" src.html 2 out "${m[@]}" --settings-dir "$dir/conf"
  pages "run with the options after the operands $mode"
  case_ "run with --settings-dir=DIR/ $mode" 0 "" "${m[@]}" "--settings-dir=$dir/conf/" src.html 2 out
  pages "run with --settings-dir=DIR/ $mode"
  if [ "$emulated" = yes ]; then  # Windows: its own delimiter ends the folder's name too
    case_ "run with --settings-dir=DIR\\ $mode" 0 "" "${m[@]}" "--settings-dir=$dir/conf\\" src.html 2 out
    pages "run with --settings-dir=DIR\\ $mode"
  fi
  cp "$dir/conf/setup.ini" .
  case_ "run with the settings of the current folder $mode" 0 "" "${m[@]}" src.html 2 out
  pages "run with the settings of the current folder $mode"
  rm setup.ini

  # Runs that stop: the error box's text after the program's name, status 1.
  case_ "missing settings $mode" 1 "$(stop "$(settings_in .)" "File not found.")" "${m[@]}" src.html 2 out
  case_ "missing settings folder $mode" 1 "$(stop "$(settings_in "$dir/none")" "Invalid filename.")" \
    "${m[@]}" --settings-dir "$dir/none" src.html 2 out
  case_ "missing templates $mode" 1 "$(stop links.kvz "File not found.")" \
    "${m[@]}" --settings-dir "$dir/links" src.html 2 out
  case_ "missing source $mode" 1 "$(stop none.html "File not found.")" \
    "${m[@]}" "${conf[@]}" none.html 2 out
  case_ "not a number $mode" 1 "tamblet-run: '2x' is not a valid integer value." \
    "${m[@]}" "${conf[@]}" src.html 2x out
  case_ "line out of range $mode" 1 "tamblet-run: Line number 7 is out of range (1 to 2)" \
    "${m[@]}" "${conf[@]}" src.html 7 out
  case_ "negative line after -- $mode" 1 "tamblet-run: Line number -1 is out of range (1 to 2)" \
    "${m[@]}" "${conf[@]}" -- src.html -1 out
  case_ "folder of the pages missing $mode" 1 "$(stop none/out1.html "Invalid filename.")" \
    "${m[@]}" "${conf[@]}" src.html 2 none/out
  case_ "page over the open source $mode" 1 "$over_source" \
    "${m[@]}" "${conf[@]}" p1.html 2 p
  # A numbered error is followed by the system's own words for it: a page past the
  # file-size limit (Linux's limit; the signal it would send is ignored).
  if [ "$emulated" = no ]; then
    rm -f out*.html
    err=$(ulimit -f 0; "${run[@]}" "${m[@]}" "${conf[@]}" src.html 2 out 2>&1 </dev/null); rc=$?
    check "page past the file-size limit: status $mode" 1 "$rc"
    check "page past the file-size limit: message $mode" \
      "$(stop out1.html "I/O error 112 (File too large)")" "$err"
  fi
  case_ "empty source name $mode" 1 "tamblet-run: I/O error 6." "${m[@]}" "${conf[@]}" "" 2 out
  check "empty source name: page 1 stays, empty $mode" "" "$(cat out1.html 2>&1)"
done

# Files whose lines end in LF alone: read as one line each, and named in a warning after
# the run; with --lf-lines a lone LF ends a line of setup.ini, the source and the
# templates file, and the pages are those of the CR LF files.
mkdir "$dir/conf-lf"
printf '%s/work/tpl-lf.kvz\n#\n' "$dir" > "$dir/conf-lf/setup.ini"
printf 'A\n#\nB\n#\n' > tpl-lf.kvz
printf 'one\ntwo\n' > src-lf.html
lf_warning() {
  echo "tamblet-run: $1: warning: its lines end in LF alone, so it is read as one line;" \
    "--lf-lines ends lines at LF"
}
for mode in "" --whole-pages; do
  m=(${mode:+"$mode"})
  case_ "LF source $mode" 0 "$(lf_warning src-lf.html)" "${m[@]}" "${conf[@]}" src-lf.html 1 out
  check "LF source: one line $mode" "$(printf 'A\r\none\ntwo\n\r\n' | od -c)" "$(od -c < out1.html)"
  case_ "--lf-lines $mode" 0 "" "${m[@]}" --lf-lines --settings-dir "$dir/conf-lf" src-lf.html 2 out
  pages "--lf-lines $mode"
done
case_ "--lf-lines over CR LF files" 0 "" --lf-lines "${conf[@]}" src.html 2 out
pages "--lf-lines over CR LF files"
mkdir "$dir/same" && printf 'src-lf.html\r\n#' > "$dir/same/setup.ini"
case_ "LF source and templates, one file" 0 "$(lf_warning src-lf.html)" \
  --settings-dir "$dir/same" src-lf.html 1 out

# Command lines that name no run: status 2 and the GNU tools' words, naming the word that
# was wrong wherever it stands (getopt reorders the arguments: options may follow the
# operands); nothing written. Each row: name, message, arguments (one string, split on
# blanks).
while IFS='|' read -r name message args; do
  read -r -a words <<<"$args"
  case_ "$name" 2 "tamblet-run: $message"$'\n'"$usage" "${words[@]}"
done <<'ROWS'
unknown option first|unrecognized option '--force'|--force src.html 2 out
unknown option among the operands|unrecognized option '--force'|src.html --force 2 out
unknown option last|unrecognized option '--bogus'|src.html 2 out --bogus
unknown option with an argument, last|unrecognized option '--bogus=1'|src.html 2 out --bogus=1
unknown short option first|invalid option -- 'q'|-q src.html 2 out
unknown short option last|invalid option -- 'q'|src.html 2 out -q
unknown short option in a cluster after a long one|invalid option -- 'z'|src.html --quiet -zq 2 out
option without its argument|option '--settings-dir' requires an argument|--settings-dir
option without its argument, after the operands|option '--settings-dir' requires an argument|src.html 2 out --settings-dir
abbreviated option without its argument, last|option '--settings-dir' requires an argument|src.html 2 out --sett
argument to --help|option '--help' doesn't allow an argument|--help=yes
argument to --quiet, after the operands|option '--quiet' doesn't allow an argument|src.html 2 out --quiet=yes
no operand|missing operand|
two operands|missing operand after '2'|src.html 2
two operands and an option last|missing operand after '2'|src.html 2 --quiet
four operands|extra operand 'more'|src.html 2 out more
ROWS
case_ "empty settings folder" 2 "tamblet-run: the settings folder name is empty"$'\n'"$usage" \
  --settings-dir "" src.html 2 out
check "no page written by a wrong command line" "no" "$([ -e out1.html ] && echo yes || echo no)"

# A long page, each line appended by its own open, write and close, so that a run is
# still writing it when a second run or a signal comes: 200000 lines, and 8000 under Wine,
# which is slower, and whose server keeps a descriptor for every open of a locked page
# until the lock goes (Windows has no such limit).
seq 1 "$([ "$emulated" = yes ] && echo 8000 || echo 200000)" | sed 's/$/\r/' > big.html
mkdir "$dir/one" "$dir/many"
printf '%s/work/one.kvz\r\n#' "$dir" > "$dir/one/setup.ini"
printf 'X\r\n#\r\n' > one.kvz
printf '%s/work/many.kvz\r\n#' "$dir" > "$dir/many/setup.ini"
for k in $(seq 1 30); do printf 'block %d\r\n#\r\n' "$k"; done > many.kvz
# started NAME PID PAGE: waits until the run PID has begun writing PAGE; false (and the
# case is failed) when the run ended first.
started() {
  until [ -s "$3" ]; do
    if ! kill -0 "$2" 2>/dev/null; then
      check "$1: the run was still writing $3" yes no
      return 1
    fi
    sleep 0.01
  done
}

# Two runs onto one page: the second, line by line or with whole pages, meets the page
# the first is writing and stops there with a clear error, without touching it; the
# first writes its page whole.
{ printf 'X\r\n'; cat big.html; } > "$dir/lock1.expected"
for mode in "" --whole-pages; do
  m=(${mode:+"$mode"})
  rm -f lock*.html
  "${run[@]}" --settings-dir "$dir/one" big.html 1 lock </dev/null >/dev/null 2>"$dir/first" &
  first=$!
  if started "second run $mode" "$first" lock1.html; then
    err=$("${run[@]}" "${m[@]}" --settings-dir "$dir/one" big.html 1 lock 2>&1 </dev/null); rc=$?
    still=$(kill -0 "$first" 2>/dev/null && echo yes || echo no)
    check "second run $mode: status" 1 "$rc"
    check "second run $mode: message" \
      "$(stop lock1.html "I/O error 33 (another run is writing this page)")" "$err"
    check "second run $mode: the first run was still writing" yes "$still"
  fi
  wait "$first"; rc=$?
  check "first run $mode: status" 0 "$rc"
  check "first run $mode: standard error" "" "$(cat "$dir/first")"
  check "first run $mode: its page whole" same \
    "$(cmp -s lock1.html "$dir/lock1.expected" && echo same || echo differs)"
done

# SIGINT and SIGTERM stop the run at the next line boundary: one line names the page
# left incomplete, status 130; the pages before it are whole, that one holds the lines it
# was given, and no later page is begun. Linux signals; the shell starts a background job
# with SIGINT ignored, which env undoes.
if [ "$emulated" = no ]; then
  for mode in "" --whole-pages; do
    m=(${mode:+"$mode"})
    signal=$([ -z "$mode" ] && echo INT || echo TERM)
    rm -f sig*.html
    env --default-signal=INT "${run[@]}" "${m[@]}" --settings-dir "$dir/many" big.html 1 sig \
      </dev/null >/dev/null 2>"$dir/err" &
    pid=$!
    if started "SIG$signal $mode" "$pid" sig2.html; then kill -"$signal" "$pid"; fi
    wait "$pid"; rc=$?
    err=$(cat "$dir/err")
    check "SIG$signal $mode: status" 130 "$rc"
    if [[ $err =~ ^tamblet-run:\ interrupted:\ sig([0-9]+)\.html\ is\ incomplete$ ]]; then
      n=${BASH_REMATCH[1]}
      for k in $(seq 1 $((n - 1))); do
        { printf 'block %d\r\n' "$k"; cat big.html; } > "$dir/expected"
        check "SIG$signal $mode: page $k whole" same \
          "$(cmp -s "sig$k.html" "$dir/expected" && echo same || echo differs)"
      done
      { printf 'block %d\r\n' "$n"; cat big.html; } > "$dir/expected"
      size=$(stat -c %s "sig$n.html")
      check "SIG$signal $mode: page $n cut at a line's end" yes \
        "$([ "$size" -lt "$(stat -c %s "$dir/expected")" ] &&
          cmp -s -n "$size" "sig$n.html" "$dir/expected" &&
          { [ "$size" -eq 0 ] || [ "$(tail -c 2 "sig$n.html" | od -An -c | tr -d ' ')" = '\r\n' ]; } &&
          echo yes || echo no)"
      check "SIG$signal $mode: no later page" no "$([ -e "sig$((n + 1)).html" ] && echo yes || echo no)"
    else
      check "SIG$signal $mode: message" "tamblet-run: interrupted: sigN.html is incomplete" "$err"
    fi
  done
fi

# The progress line: on a terminal, "page k of N" redrawn in place and wiped at the end,
# or ended by a line break before an error; nothing with --quiet or on a pipe. The
# terminal is raw: what it receives is what the program wrote.
# pty_run is a Linux helper, passed with --pty: the Windows program under its emulator
# (and a run without the helper) leaves these cases out.
if [ -n "$pty" ]; then
  cp src.html p2.html
  for mode in "" --whole-pages; do
    m=(${mode:+"$mode"})
    shown=$("$pty" "${run[@]}" "${m[@]}" "${conf[@]}" src.html 2 out </dev/null; echo "status $?")
    wipe=$'\r'"           "$'\r'
    if [[ $shown != "page 1 of 2"?($'\r'"page 2 of 2")"${wipe}status 0" ]]; then
      check "terminal, run $mode: drawn and wiped" "page 1 of 2[CR page 2 of 2]${wipe}status 0" "$shown"
    fi
    pages "terminal, run $mode"
    shown=$("$pty" "${run[@]}" "${m[@]}" "${conf[@]}" p2.html 2 p </dev/null; echo "status $?")
    check "terminal, run stopped at page 2 $mode" \
      "page 1 of 2"$'\r'"page 2 of 2"$'\n'"$(stop p2.html "I/O error 32.")"$'\n'"status 1" "$shown"
    shown=$("$pty" "${run[@]}" "${m[@]}" --quiet "${conf[@]}" src.html 2 out </dev/null; echo "status $?")
    check "terminal, --quiet run $mode" "status 0" "$shown"
    pages "terminal, --quiet run $mode"
    shown=$("$pty" "${run[@]}" "${m[@]}" --quiet "${conf[@]}" p2.html 2 p </dev/null; echo "status $?")
    check "terminal, --quiet run stopped $mode" "$(stop p2.html "I/O error 32.")"$'\nstatus 1' "$shown"
    # Standard output a terminal, standard error a pipe: nothing but the message.
    shown=$("$pty" bash -c '"$@" 2>&1 | cat' - "${run[@]}" "${m[@]}" "${conf[@]}" p2.html 2 p </dev/null)
    check "pipe, run stopped $mode" "$(stop p2.html "I/O error 32.")" "$shown"
  done
  # A warning comes after the progress line is wiped, on a line of its own.
  shown=$("$pty" "${run[@]}" "${conf[@]}" src-lf.html 1 out </dev/null; echo "status $?")
  if [[ $shown != "page 1 of 2"?($'\r'"page 2 of 2")"${wipe}$(lf_warning src-lf.html)"$'\n'"status 0" ]]; then
    check "terminal, warning after the run" "page 1 of 2[CR page 2 of 2]${wipe}$(lf_warning src-lf.html)" "$shown"
  fi
  # Blocks that cannot be counted (the templates are the absent standard stream): the line
  # shows the page alone, and the run stops where it always does.
  printf '\r\n#' > "$dir/conf-empty.ini"
  mkdir "$dir/empty" && cp "$dir/conf-empty.ini" "$dir/empty/setup.ini"
  shown=$("$pty" "${run[@]}" --settings-dir "$dir/empty" src.html 2 out </dev/null; echo "status $?")
  check "terminal, blocks not counted" $'page 1\ntamblet-run: I/O error 6.\nstatus 1' "$shown"
else
  echo "no pseudo-terminal helper: the progress line's terminal cases are left out"
fi

# --help and --version, on standard output, status 0, even with operands.
help=$("${run[@]}" --help src.html 2>&1); rc=$?
check "--help: status" 0 "$rc"
check "--help: usage" \
  "Usage: tamblet-run [--settings-dir DIR] [--whole-pages] [--lf-lines] [--quiet]
                   SOURCE LINE BASE" \
  "$(head -n 2 <<<"$help")"
# It fits a console of 80 columns and 25 lines: no line of 80 characters or more (the
# console would wrap it, and a line break after it would leave a blank row), and room for
# the prompt after it.
lines=0 widest=0 locale=${LC_ALL-}
LC_ALL=C.UTF-8  # characters are counted, not bytes
while IFS= read -r line; do
  line=${line%$'\r'}
  lines=$((lines + 1))
  if [ "${#line}" -gt "$widest" ]; then widest=${#line}; fi
done < <("${run[@]}" --help)
LC_ALL=$locale
check "--help: at most 24 lines" yes "$([ "$lines" -le 24 ] && echo yes || echo "no, $lines")"
check "--help: lines under 80 characters" yes "$([ "$widest" -lt 80 ] && echo yes || echo "no, $widest")"
version=$("${run[@]}" --version 2>&1); rc=$?
check "--version: status" 0 "$rc"
check "--version: first line" "tamblet-run 2.0.0" "$(head -n 1 <<<"$version")"
check "--version: copyright and licence" "Copyright (C) 2026 Rorode.
License MIT: <https://opensource.org/licenses/MIT>." "$(tail -n +2 <<<"$version")"

# --help and --version that cannot be written (a full disk, a closed standard output)
# are reported as the GNU tools report it, with status 1. Linux devices and descriptors.
if [ "$emulated" = no ]; then
  for what in --help --version; do
    err=$("${run[@]}" "$what" 2>&1 >/dev/full); rc=$?
    check "$what to a full disk: status" 1 "$rc"
    check "$what to a full disk: message" "tamblet-run: write error: No space left on device" "$err"
    err=$("${run[@]}" "$what" 2>&1 >&-); rc=$?
    check "$what to a closed standard output: status" 1 "$rc"
    check "$what to a closed standard output: message" \
      "tamblet-run: write error: Bad file descriptor" "$err"
  done
fi

# Started with its standard streams closed, the run keeps its files off descriptors 0, 1
# and 2, where anything written to a standard stream would land in them: from its first
# open of a file of the run on, no read or write is made on those descriptors, and the
# pages are whole. Seen with strace, where it can trace.
if [ "$emulated" = no ] && strace -o /dev/null true 2>/dev/null; then
  rm -f out*.html
  # The leak checker of a sanitizer build cannot stop a traced process to look.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    strace -f -o "$dir/trace" -e trace=openat,read,write -- \
    bash -c 'exec "$@" 0<&- 1>&- 2>&-' - "${run[@]}" "${conf[@]}" src.html 2 out; rc=$?
  check "standard streams closed: status" 0 "$rc"
  pages "standard streams closed"
  low=$(sed -n '/setup\.ini/,$p' "$dir/trace" | grep -E '^[0-9]+ +(read|write)\([0-2],')
  check "standard streams closed: reads and writes on descriptors 0 to 2" "" "$low"
else
  echo "no strace that can trace: the run with its standard streams closed is left out"
fi

finish tamblet-run
