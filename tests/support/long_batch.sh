# What the long-run scripts share, sourced after desktop.sh: a batch of many pages in
# the case's folder $work, the series it must write, and the checks of the pages on disk.
# The batch: a source page "page.html" of $batch_lines lines s1, s2, ..., a templates file
# "links.kvz" of $batch_pages one-line blocks "<a k>" each ended by "#", and setup.ini
# naming them; run with line 2 and the base name "pages/out", page k is s1, "<a k>", s2,
# ..., each line ended by CR LF. The series is written by the script itself into
# $work/series, so that no other program decides what is right.

batch_pages=${batch_pages:-6000}
batch_lines=${batch_lines:-60}

write_long_batch() {
  awk -v n="$batch_lines" 'BEGIN { for (i = 1; i <= n; i++) printf "s%d\r\n", i }' >"$work/page.html"
  awk -v n="$batch_pages" 'BEGIN { for (i = 1; i <= n; i++) printf "<a %d>\r\n#\r\n", i }' \
    >"$work/links.kvz"
  printf 'links.kvz\r\n#' >"$work/setup.ini"
  mkdir -p "$work/pages" "$work/series"
  awk -v pages="$batch_pages" -v lines="$batch_lines" -v dir="$work/series" 'BEGIN {
    for (k = 1; k <= pages; k++) {
      f = dir "/out" k ".html"
      printf "s1\r\n<a %d>\r\n", k >f
      for (i = 2; i <= lines; i++) printf "s%d\r\n", i >f
      close(f)
    }
  }'
}

# Whether page k of the batch is on disk.
page_exists() { [ -f "$work/pages/out$1.html" ]; }

# What the screen showed, printed after a failure: the windows and their fields, where
# the script can read them (it then defines this again); nothing otherwise.
screen_shown() { :; }

# type_field TEXT: types TEXT into the focused field; a script that can read the field
# defines this again to make sure of it.
type_field() { type_text "$1"; }

# From the focus at start of the main window ("Размножить"): the three fields typed, then Space on the
# button starts the run. The base name typed is $base_typed, "pages/out" unless the
# script sets another name of the same pages.
start_run() {
  key Tab
  type_field page.html
  key Tab Tab
  type_field 2
  key Tab
  type_field "${base_typed:-pages/out}"
  key Tab space
  wait_for page_exists 1 || { fail "the run did not start"; screen_shown; }
}

# The number of pages on disk.
pages_written() { find "$work/pages" -name 'out*.html' | wc -l; }

# The whole series is on disk, every page byte for byte, and nothing else.
expect_series() {
  local differ
  differ=$(diff -rq "$work/series" "$work/pages" | head -3)
  [ -z "$differ" ] || fail "the pages are not the series: $differ"
}

# What is on disk is a prefix of the series: pages 1 to m-1 whole, page m as far as a
# line (a stopped or failed run leaves it so), and no page after it.
expect_prefix_of_series() {
  local m last size
  m=$(pages_written)
  [ "$m" -gt 0 ] || { fail "no page was written"; return; }
  [ "$m" -lt "$batch_pages" ] || fail "the run was not stopped: all $m pages were written"
  [ -f "$work/pages/out$m.html" ] || { fail "the $m pages are not pages 1 to $m"; return; }
  # Pages 1 to m-1 whole: diff names page m at most, and the pages not written.
  if diff -rq "$work/series" "$work/pages" | grep -v "^Only in $work/series: " |
    grep -v "^Files $work/series/out$m.html and $work/pages/out$m.html differ$" | grep -q .; then
    fail "a page before page $m is not the series' one"
  fi
  last=$work/pages/out$m.html
  size=$(stat -c %s "$last")
  cmp -s -n "$size" "$last" "$work/series/out$m.html" || fail "page $m is not a prefix of its page in the series"
  [ "$size" -eq 0 ] || [ "$(tail -c 1 "$last" | od -An -c | tr -d ' ')" = '\n' ] ||
    fail "page $m ends inside a line"
}

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# Whether the program started as $program has ended.
program_ended() { ! kill -0 "$program" 2>/dev/null; }

# expect_no_run_after_the_run: once the run is over, the main window is closed and the
# program waited for; once it has ended nothing more can be written, and page 1, written
# no later than the last page, shows that no second run began once the first was over.
expect_no_run_after_the_run() {
  xdotool key --delay 40 alt+F4
  wait_for program_ended || fail "the program did not end when closed after the run"
  [ "$work/pages/out1.html" -nt "$work/pages/out$batch_pages.html" ] &&
    fail "page 1 was written again after the run"
}

# close_during_run KEYS: closes the main window by KEYS while the run goes on; the
# program must end, with the pages a prefix of the series. Says how long it took.
close_during_run() {
  local asked ended
  asked=$(now_ms)
  # shellcheck disable=SC2086 # the keys are words
  xdotool key --delay 40 $1
  wait_for program_ended || fail "$1: the program did not end"
  ended=$(now_ms)
  echo "  $1: ended $((ended - asked)) ms after the keys were sent, at page $(pages_written)"
  expect_prefix_of_series
}

# outlasting CASE: runs CASE, a function whose checks are made while a run of the batch
# goes on, and which returns 1, having stopped its desktop, when the run was over before
# its checks (they then prove nothing). The case is then made again with a batch twice as
# large, until the run outlasts the checks on this machine however loaded it is, up to
# eight times the batch: a window whose loop is held while it runs never lets the checks
# in before the run's end, and fails there.
outlasting() {
  local first=$batch_pages
  until "$1"; do
    if [ "$batch_pages" -ge $((first * 8)) ]; then
      fail "the run of $batch_pages pages was over before the checks"
      break
    fi
    echo "  the run of $batch_pages pages was over before the checks: again with $((batch_pages * 2))"
    batch_pages=$((batch_pages * 2))
  done
  batch_pages=$first
}
