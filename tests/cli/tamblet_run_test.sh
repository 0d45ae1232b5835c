#!/usr/bin/env bash
# tamblet-run end to end: for each case of the table, its exit status, what it prints on
# standard output and standard error, and, for the runs that write, the pages byte for
# byte; the runs both line by line and with --whole-pages; and, given the pseudo-terminal
# helper, the progress line on a terminal.
# Usage: tamblet_run_test.sh [--pty PTY_RUN] [--holder PAGE_LOCK_HOLDER] [EMULATOR]
#        PATH_TO_TAMBLET_RUN
set -u
shopt -s extglob
pty=
if [ "${1-}" = --pty ]; then
  pty=$2
  shift 2
fi
holder=
if [ "${1-}" = --holder ]; then
  holder=$2
  shift 2
fi
run=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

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
# A page over a file the run has open for reading, or that another program holds: the
# program's own words follow, on every system (the program finds it on Linux, the system
# on Windows).
in_use="I/O error 32 (the file is in use by another program or by this run)"
over_source="tamblet-run: p1.html: $in_use"

# case_ NAME STATUS STDERR ARGS...: runs tamblet-run ARGS in the working folder, with no
# standard input, after removing the pages of an earlier case; nothing may reach
# standard output. A case that fails shows all that is known of its run: the status,
# both outputs and, under the emulator, Wine's own messages.
export TAMBLET_WINE_LOG=$dir/wine.log
case_() {
  local name=$1 status=$2 stderr=$3 out err rc before=$failures
  shift 3
  rm -f out*.html "$TAMBLET_WINE_LOG"
  out=$("${run[@]}" "$@" 2>"$dir/err" </dev/null); rc=$?
  err=$(cat "$dir/err")
  # A "glob:" STDERR is a pattern.
  if [[ $stderr == glob:* && ${err//$'\r'/} == ${stderr#glob:} ]]; then err=$stderr; fi
  check "$name: status" "$status" "$rc"
  check "$name: standard error" "$stderr" "$err"
  check "$name: standard output" "" "$out"
  if [ "$failures" -ne "$before" ]; then
    printf '  the run: %s; status %d, standard output %q, standard error %q\n' "$*" "$rc" "$out" \
      "$(<"$dir/err")"
    [ "$emulated" = no ] || printf '  Wine: %s\n' "$(cat "$TAMBLET_WINE_LOG" 2>/dev/null || echo "nothing")"
  fi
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
  # The root folder keeps its one slash (Linux: no setup.ini there).
  if [ "$emulated" = no ] && [ ! -e /setup.ini ]; then
    case_ "settings in the root folder $mode" 1 "$(stop /setup.ini "File not found.")" \
      "${m[@]}" --settings-dir / src.html 2 out
  fi
  case_ "missing settings folder given with its trailing slash $mode" 1 \
    "$(stop "$(settings_in "$dir/none")" "Invalid filename.")" "${m[@]}" --settings-dir "$dir/none/" src.html 2 out
  case_ "missing templates $mode" 1 "$(stop links.kvz "File not found.")" \
    "${m[@]}" --settings-dir "$dir/links" src.html 2 out
  case_ "missing source $mode" 1 "$(stop none.html "File not found.")" \
    "${m[@]}" "${conf[@]}" none.html 2 out
  case_ "not a number $mode" 1 "tamblet-run: '2x' is not a valid integer value." \
    "${m[@]}" "${conf[@]}" src.html 2x out
  case_ "line number past 2^64 $mode" 1 "tamblet-run: '18446744073709551617' is not a valid integer value." \
    "${m[@]}" "${conf[@]}" src.html 18446744073709551617 out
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
  # An empty SOURCE is standard input, here empty: one empty line.
  case_ "empty source name $mode" 1 "tamblet-run: Line number 2 is out of range (1 to 1)" \
    "${m[@]}" "${conf[@]}" "" 2 out
  check "empty source name: no page $mode" "no" "$([ -e out1.html ] && echo yes || echo no)"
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
  # A run that stops warns too: the warning explains the error.
  case_ "LF source, line out of range $mode" 1 \
    "$(lf_warning src-lf.html)"$'\n'"tamblet-run: Line number 2 is out of range (1 to 1)" \
    "${m[@]}" "${conf[@]}" src-lf.html 2 out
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
argument to --version, the table's last option|option '--version' doesn't allow an argument|--version=2
argument to --quiet, after the operands|option '--quiet' doesn't allow an argument|src.html 2 out --quiet=yes
no operand|missing operand|
one operand|missing operand after 'src.html'|src.html
two operands|missing operand after '2'|src.html 2
two operands and an option last|missing operand after '2'|src.html 2 --quiet
four operands|extra operand 'more'|src.html 2 out more
five operands: the first extra one is named|extra operand 'more'|src.html 2 out more most
ROWS
case_ "empty settings folder" 2 "tamblet-run: the settings folder name is empty"$'\n'"$usage" \
  --settings-dir "" src.html 2 out
check "no page written by a wrong command line" "no" "$([ -e out1.html ] && echo yes || echo no)"

# A page of many lines, for the runs that meet a page another run is writing.
seq 1 1000 | sed 's/$/\r/' > big.html
mkdir "$dir/one" "$dir/many"
printf '%s/work/one.kvz\r\n#' "$dir" > "$dir/one/setup.ini"
printf 'X\r\n#\r\n' > one.kvz
printf '%s/work/many.kvz\r\n#' "$dir" > "$dir/many/setup.ini"
for k in $(seq 1 30); do printf 'block %d\r\n#\r\n' "$k"; done > many.kvz

# second_run NAME MODE...: a second run onto lock1.html, which another run is writing,
# stops there with a clear error and leaves the page as it was.
second_run() {
  local name=$1 before err rc
  shift
  before=$(od -c < lock1.html)
  err=$("${run[@]}" "$@" --settings-dir "$dir/one" big.html 1 lock 2>&1 </dev/null); rc=$?
  check "$name: status" 1 "$rc"
  check "$name: message" "$(stop lock1.html "I/O error 33 (another run is writing this page)")" "$err"
  check "$name: the page untouched" "$before" "$(od -c < lock1.html)"
}
# Two runs onto one page: the second, line by line or with whole pages, meets the page
# the first is writing and stops there with a clear error, without touching it; the
# first writes its page whole. On Linux the first run is held still, by a SIGSTOP that
# strace delivers right after its second write of the page, while the second runs, and
# then goes on. Elsewhere (and where strace cannot trace) the page's lock is held by a
# program that holds it as a run writing the page does, over a part of the page.
{ printf 'X\r\n'; cat big.html; } > "$dir/lock1.expected"
for mode in "" --whole-pages; do
  m=(${mode:+"$mode"})
  rm -f lock*.html lock.held lock.let-go
  if [ "$emulated" = no ] && strace -o /dev/null true 2>/dev/null; then
    # The page is there before the run, so that strace knows its full name.
    : > lock1.html
    rm -f "$dir/trace"
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
      strace -qq -o "$dir/trace" -P "$PWD/lock1.html" -e trace=write \
      -e inject=write:signal=STOP:when=2 "${run[@]}" --settings-dir "$dir/one" big.html 1 lock \
      </dev/null >/dev/null 2>"$dir/first" &
    tracer=$!
    until grep -q '^--- stopped by SIGSTOP ---' "$dir/trace" 2>/dev/null; do
      if ! kill -0 "$tracer" 2>/dev/null; then break; fi
      sleep 0.01
    done
    first=$(cat "/proc/$tracer/task/$tracer/children" 2>/dev/null)
    check "second run $mode: the first run held after two lines" $'X\r\n1\r' "$(cat lock1.html)"
    second_run "second run $mode" "${m[@]}"
    # strace can miss a SIGCONT that comes while it is still settling the stop it made:
    # the run is told to go on until it writes again or ends.
    while [ "$(grep -c '^write(' "$dir/trace")" -le 2 ] && kill -0 "$tracer" 2>/dev/null; do
      [ -n "$first" ] && kill -CONT $first 2>/dev/null
      sleep 0.01
    done
    wait "$tracer"; rc=$?
    check "first run $mode: status" 0 "$rc"
    check "first run $mode: standard error" "" "$(cat "$dir/first")"
    check "first run $mode: its page whole" same \
      "$(cmp -s lock1.html "$dir/lock1.expected" && echo same || echo differs)"
  elif [ -n "$holder" ]; then
    printf 'X\r\n1\r\n' > lock1.html
    "${run[@]:0:${#run[@]}-1}" "$holder" lock1.html lock.held lock.let-go >"$dir/held" 2>&1 &
    locker=$!
    until [ -e lock.held ] || ! kill -0 "$locker" 2>/dev/null; do sleep 0.01; done
    check "second run $mode: the page's lock held" yes "$([ -e lock.held ] && echo yes || echo no)"
    second_run "second run $mode" "${m[@]}"
    touch lock.let-go
    wait "$locker"
    # Once the lock is let go, a run writes the page whole.
    "${run[@]}" "${m[@]}" --settings-dir "$dir/one" big.html 1 lock </dev/null >/dev/null 2>"$dir/first"
    rc=$?
    check "run after the lock $mode: status" 0 "$rc"
    check "run after the lock $mode: its page whole" same \
      "$(cmp -s lock1.html "$dir/lock1.expected" && echo same || echo differs)"
  else
    echo "SKIP second run $mode: neither strace nor the lock holder"
  fi
done

# SIGINT and SIGTERM stop the run at the next line boundary, status 130, with one line:
# the page left incomplete, or "no page is incomplete" when the run stopped between two
# pages. The pages before are whole, the page cut holds the lines it was given, ending at
# a line's end, and no later page is begun. strace delivers the signal at a chosen system
# call of the run, so that where it lands is known, not raced: while page 2 is being
# written, at the second read of a templates file whose second block is larger than any
# read; between pages, at the last call the run makes on page 1, found by tracing a whole
# run first. Linux signals; env undoes a SIGINT the test was started with ignored.
if [ "$emulated" = no ] && strace -o /dev/null true 2>/dev/null; then
  mkdir "$dir/sig"
  printf '%s/work/sig.kvz\r\n#' "$dir" > "$dir/sig/setup.ini"
  { printf 'block 1\r\n#\r\n'; seq 1 100000 | sed 's/^/line /; s/$/\r/'
    printf '#\r\nblock 3\r\n#\r\n'; } > sig.kvz
  # signalled SIGNAL CALL WHEN PATH COMMAND...: runs COMMAND (tamblet-run and its arguments)
  # with SIGNAL delivered at its WHEN-th call CALL on the file PATH (any call on PATH,
  # traced to $dir/trace, when CALL is -); its standard error goes to $dir/err.
  signalled() {
    local signal=$1 call=$2 when=$3 path=$4
    shift 4
    local traced=(-P "$path")
    if [ "$call" != - ]; then traced+=(-e "trace=$call" -e "inject=$call:signal=$signal:when=$when"); fi
    # The leak checker of a sanitizer build cannot stop a traced process to look.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
      strace -qq -o "$dir/trace" "${traced[@]}" env --default-signal=INT "$@" \
      </dev/null >/dev/null 2>"$dir/err"
  }
  # page_is NAME K BLOCK: page K is block BLOCK before the source's lines.
  page_is() {
    { printf '%s\r\n' "$3"; printf 'one\r\ntwo\r\n'; } > "$dir/expected"
    check "$1: page $2 whole" same "$(cmp -s "sig$2.html" "$dir/expected" && echo same || echo differs)"
  }
  for mode in "" --whole-pages; do
    m=(${mode:+"$mode"})
    for signal in INT TERM; do
      name="SIG$signal${mode:+ $mode}"
      # While page 2 is written: its block is read by more than one read.
      rm -f sig*.html
      signalled "$signal" read 2 "$PWD/sig.kvz" "${run[@]}" "${m[@]}" --settings-dir "$dir/sig" \
        src.html 1 sig; rc=$?
      check "$name, page under way: status" 130 "$rc"
      check "$name, page under way: message" "tamblet-run: interrupted: sig2.html is incomplete" \
        "$(cat "$dir/err")"
      page_is "$name, page under way" 1 "block 1"
      { sed -n '3,100002p' sig.kvz; printf 'one\r\ntwo\r\n'; } > "$dir/expected"
      size=$(stat -c %s sig2.html 2>/dev/null || echo 0)
      check "$name, page under way: page 2 holds the lines given, cut at a line's end" yes \
        "$([ "$size" -gt 0 ] && [ "$size" -lt "$(stat -c %s "$dir/expected")" ] &&
          cmp -s -n "$size" sig2.html "$dir/expected" &&
          [ "$(tail -c 2 sig2.html | od -An -c | tr -d ' ')" = '\r\n' ] && echo yes || echo no)"
      check "$name, page under way: no page 3" no "$([ -e sig3.html ] && echo yes || echo no)"

      # Between pages 1 and 2: at the last call a whole run makes on page 1. The page is
      # there before the run, so that strace knows its full name.
      rm -f sig*.html
      : > sig1.html
      signalled "$signal" - - "$PWD/sig1.html" "${run[@]}" "${m[@]}" --settings-dir "$dir/many" \
        src.html 1 sig
      last=$(tail -n 1 "$dir/trace")
      call=${last%%(*}
      when=$(grep -c "^$call(" "$dir/trace")
      rm -f sig*.html
      : > sig1.html
      signalled "$signal" "$call" "$when" "$PWD/sig1.html" "${run[@]}" "${m[@]}" \
        --settings-dir "$dir/many" src.html 1 sig; rc=$?
      check "$name, between pages: status" 130 "$rc"
      check "$name, between pages: message" "tamblet-run: interrupted: no page is incomplete" \
        "$(cat "$dir/err")"
      page_is "$name, between pages" 1 "block 1"
      check "$name, between pages: no page 2" no "$([ -e sig2.html ] && echo yes || echo no)"
    done
  done
  # A second signal ends the process at once, as the system would, with no message: both
  # come while one line of 300000 bytes is read, with no line boundary between them.
  mkdir "$dir/long"
  printf '%s/work/long.kvz\r\n#' "$dir" > "$dir/long/setup.ini"
  { printf 'block 1\r\n#\r\n'; head -c 300000 /dev/zero | tr '\0' x; printf '\r\n#\r\n'; } > long.kvz
  for signal in INT TERM; do
    rm -f sig*.html
    # In a subshell, whose standard error takes the shell's own word for a killed job.
    (signalled "$signal" read 2+ "$PWD/long.kvz" "${run[@]}" --settings-dir "$dir/long" \
      src.html 1 sig) 2>/dev/null
    rc=$?
    check "second SIG$signal: status" "$((128 + $(kill -l "$signal")))" "$rc"
    check "second SIG$signal: standard error" "" "$(cat "$dir/err")"
  done
  # A signal the run was started with ignored (a background job, nohup) stays ignored: the
  # run goes on to its last page.
  for signal in INT TERM; do
    rm -f sig*.html
    signalled "$signal" read 2 "$PWD/sig.kvz" env "--ignore-signal=$signal" "${run[@]}" \
      --whole-pages --settings-dir "$dir/sig" src.html 1 sig; rc=$?
    check "SIG$signal ignored at the start: status" 0 "$rc"
    check "SIG$signal ignored at the start: standard error" "" "$(cat "$dir/err")"
    page_is "SIG$signal ignored at the start" 3 "block 3"
  done
  # A run stopped by a signal names the files it read as one line too, before the line
  # that says where it stopped.
  rm -f sig*.html
  signalled INT read 2 "$PWD/sig.kvz" "${run[@]}" --settings-dir "$dir/sig" src-lf.html 1 sig
  rc=$?
  check "SIGINT after an LF source: status" 130 "$rc"
  check "SIGINT after an LF source: standard error" \
    "$(lf_warning src-lf.html)"$'\n'"tamblet-run: interrupted: sig2.html is incomplete" \
    "$(cat "$dir/err")"
  # A failure of the copy of standard input names it "-", as the warning does: the last
  # open of the copy fails, found by tracing a whole run first (the copy is in TMPDIR).
  mkdir "$dir/spool"
  spooled_run() {
    TMPDIR=$dir/spool ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
      strace -qq -o "$dir/trace" -e trace=openat "$@" "${run[@]}" "${conf[@]}" - 2 in \
      <src.html >/dev/null 2>"$dir/err"
  }
  rm -f in*.html
  spooled_run
  when=$(grep '^openat(' "$dir/trace" | grep -n "\"$dir/spool/" | tail -n 1 | cut -d: -f1)
  rm -f in*.html
  spooled_run -e "inject=openat:error=ENOENT:when=$when"; rc=$?
  check "standard input's copy lost: status" 1 "$rc"
  check "standard input's copy lost: message" "$(stop - "File not found.")" "$(cat "$dir/err")"
else
  echo "no strace that can trace: the runs stopped by a signal are left out"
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
      "page 1 of 2"$'\r'"page 2 of 2"$'\n'"$(stop p2.html "$in_use")"$'\n'"status 1" "$shown"
    shown=$("$pty" "${run[@]}" "${m[@]}" --quiet "${conf[@]}" src.html 2 out </dev/null; echo "status $?")
    check "terminal, --quiet run $mode" "status 0" "$shown"
    pages "terminal, --quiet run $mode"
    shown=$("$pty" "${run[@]}" "${m[@]}" --quiet "${conf[@]}" p2.html 2 p </dev/null; echo "status $?")
    check "terminal, --quiet run stopped $mode" "$(stop p2.html "$in_use")"$'\nstatus 1' "$shown"
    # Standard output a terminal, standard error a pipe: nothing but the message.
    shown=$("$pty" bash -c '"$@" 2>&1 | cat' - "${run[@]}" "${m[@]}" "${conf[@]}" p2.html 2 p </dev/null)
    check "pipe, run stopped $mode" "$(stop p2.html "$in_use")" "$shown"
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
  check "terminal, blocks not counted" $'page 1\ntamblet-run: I/O error 6 (no standard input)\nstatus 1' "$shown"
  # Interrupted, the line is ended by a line break before the message, not wiped: the
  # signal comes at the first open of page 2 (named as the run names it, the page not
  # there yet), and page 2 is the one left incomplete.
  if [ "$emulated" = no ] && strace -o /dev/null true 2>/dev/null; then
    rm -f sig*.html
    shown=$(ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$pty" strace -qq \
      -o /dev/null -P sig2.html -e trace=openat -e inject=openat:signal=INT:when=1 \
      env --default-signal=INT "${run[@]}" --settings-dir "$dir/many" src.html 1 sig </dev/null
      echo "status $?")
    stopped="tamblet-run: interrupted: sig2.html is incomplete"$'\n'"status 130"
    if [[ $shown != "page 1 of 30"?($'\r'"page 2 of 30")$'\n'"$stopped" ]]; then
      check "terminal, interrupted run" "page 1 of 30[CR page 2 of 30]"$'\n'"$stopped" "$shown"
    fi
  fi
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

# Standard input as SOURCE ("-", or an empty name): read once, and every page built from
# the same bytes, byte for byte the pages of the same file named; from a pipe as from a
# file. Without a standard input there is nothing to read, and no page is made.
# The copy of standard input, made in TMPDIR, is gone once the run ends (the emulator
# keeps files of its own there).
rm -f out*.html
mkdir "$dir/spool"
cat src.html | TMPDIR="$dir/spool" "${run[@]}" "${conf[@]}" - 2 in; rc=$?
check "standard input from a pipe: status" 0 "$rc"
check "standard input from a pipe: its copy gone" "" "$(ls -A "$dir/spool" | grep tamblet-run-input)"
"${run[@]}" "${conf[@]}" src.html 2 out
for k in 1 2; do
  check "standard input from a pipe: page $k as from the file" \
    "$(od -c < out$k.html)" "$(od -c < in$k.html 2>&1)"
done
rm -f in*.html
"${run[@]}" "${conf[@]}" "" 2 in < src.html; rc=$?
check "empty source name from a file: status" 0 "$rc"
check "empty source name from a file: page 2" "$(od -c < out2.html)" "$(od -c < in2.html 2>&1)"
rm -f in*.html
err=$("${run[@]}" "${conf[@]}" - 2 in 2>&1 <&-); rc=$?
check "no standard input: status" 1 "$rc"
check "no standard input: message" "tamblet-run: I/O error 6 (no standard input)" "$err"
check "no standard input: no page" "no" "$([ -e in1.html ] && echo yes || echo no)"
# A source of LF lines from standard input is named "-" in the warning.
err=$(printf 'a\nb\n' | "${run[@]}" "${conf[@]}" - 1 in 2>&1); rc=$?
check "LF lines from standard input: warning" "$(lf_warning -)" "$err"

# -h is --help (the emulator's console may end the lines of either in CR LF).
help=$("${run[@]}" --help; echo "status $?")
short=$("${run[@]}" -h; echo "status $?")
check "-h is --help" "${help//$'\r'/}" "${short//$'\r'/}"

# Control characters in a name are shown escaped, on one line (Linux finds no such file;
# Windows refuses the name).
err=$("${run[@]}" "${conf[@]}" $'no\r\nne\x01.html' 2 out 2>&1 </dev/null)
shown=no
[[ $err == "$(stop 'no\r\nne\x01.html' "")"* ]] && shown=yes
check "control characters in a name: $err" yes "$shown"
check "control characters in a name: one line" 1 "$(printf '%s\n' "$err" | wc -l)"

# SIGINT while the run counts the source's lines, before page 1: the count looks at the
# stop before each of its reads, so the run stops there as before page 1, and no page is
# begun. The source is a sparse file of 8 TiB, a single line of zero bytes, which no count
# gets through before the test gives up on it; the signal is sent once the run's
# descriptor of the source has moved past its start (read in /proc), so the count is under
# way. Linux only.
if [ "$emulated" = no ] && truncate -s 8T "$dir/vast.html" 2>/dev/null; then
  rm -f vast*.html
  env --default-signal=INT "${run[@]}" "${conf[@]}" "$dir/vast.html" 1 vast \
    </dev/null >/dev/null 2>"$dir/err" &
  pid=$!
  counting=no
  while kill -0 "$pid" 2>/dev/null; do
    for fd in /proc/"$pid"/fd/*; do
      if [ "$(readlink "$fd" 2>/dev/null)" = "$dir/vast.html" ] &&
        pos=$(awk '/^pos:/ { print $2 }' "/proc/$pid/fdinfo/${fd##*/}" 2>/dev/null) &&
        [ "${pos:-0}" -gt 0 ]; then
        counting=yes
      fi
    done
    [ "$counting" = yes ] && break
    sleep 0.01
  done
  check "SIGINT while counting: the count was under way" yes "$counting"
  kill -INT "$pid" 2>/dev/null
  # A run that does not stop is given a minute, then ended.
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  stopped=$(kill -0 "$pid" 2>/dev/null && echo no || echo yes)
  [ "$stopped" = yes ] || kill -KILL "$pid"
  wait "$pid"; rc=$?
  check "SIGINT while counting: the run stopped" yes "$stopped"
  check "SIGINT while counting: status" 130 "$rc"
  check "SIGINT while counting: message" "tamblet-run: interrupted: no page is incomplete" \
    "$(cat "$dir/err")"
  check "SIGINT while counting: no page" no "$([ -e vast1.html ] && echo yes || echo no)"
  rm -f "$dir/vast.html"
fi

finish tamblet-run
