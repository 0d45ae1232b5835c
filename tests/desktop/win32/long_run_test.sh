#!/usr/bin/env bash
# A long run from the main window of tamblet.exe under Wine on a real X server (Xvfb and
# openbox, driven by xdotool), with a probe beside it under the same Wine: while a run of
# a few seconds goes on, the window answers (SendMessageTimeout, IsHungAppWindow) and can
# be moved, and a second Space or the settings command starts nothing; its progress goes
# to the taskbar button; closing the main window stops the run and ends the program,
# leaving a prefix of the series; a page locked by another program stops the run there
# and its box comes once the run has stopped.
# Usage: long_run_test.sh TAMBLET_EXE PROBE_EXE [CASE...]   (all cases when none is named;
# WINEPREFIX and the locale as scripts/test_windows.sh sets them)
set -uo pipefail
source "$(dirname "$0")/../../support/wine_layout.sh"
exe=$(realpath "$1")
probe_exe=$(realpath "$2")
shift 2
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

key_pause=0.2
wait_tries=200
# A line costs Wine about a hundred times what it costs Linux; the batch outlasts the
# checks made during it, the keys' pauses among them.
batch_pages=1000
source "$(dirname "$0")/../../support/desktop.sh"
source "$(dirname "$0")/../../support/long_batch.sh"
# The pages' folder after Windows' own delimiter. With the Russian layout beside the US
# one, xdotool types "/" as Shift and the backslash key in the Russian group (where the
# key has "/"), and Wine, when the program takes its keys later than the X server sends
# them, reads the letter before it in that group too: "pages/out" became "pageы/out".
# Every character of "pages\out" is in the US group.
base_typed='pages\out'

main_title="Tamblet Ver 2.0 for Windows"
run_done() { cmp -s "$work/pages/out$batch_pages.html" "$work/series/out$batch_pages.html"; }
left_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}'; }
moved_right() { [ "$(left_of "$1")" -ge 290 ]; }

# The probe, in the case's folder (its names are taken from there).
probe() { (cd "$work" && exec "$wine" "$probe_exe" "$@"); }

# What the screen showed, for a failed case: each window of the program with its
# controls' texts and the focus, as the probe reads them.
screen_shown() { probe windows 2>&1 | tr -d '\r' | sed 's/^/    /'; }

# The program has the keyboard: the X input focus is on its main window and its own
# focus on "Размножить", where the keys of a case begin. The window manager's mark of the
# active window is its own, and says neither.
has_the_keyboard() {
  [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$main_title" ] &&
    probe windows | tr -d '\r' | grep -q '^  Button "Размножить" (focus)$'
}

# The text of the program's focused field, as the probe reads it.
focused_text() { probe windows | tr -d '\r' | sed -n 's/^  Edit "\(.*\)" (focus)$/\1/p'; }
focused_holds() { [ "$(focused_text)" = "$1" ]; }

# type_field TEXT: types TEXT into the focused field and waits until the field holds it.
# Wine reads a key's character when the program takes the key, in the keyboard's state
# of the latest key the X server sent: a program that lags behind the keys under load
# may read one in the next key's state ("pages\out" came out "pages|out" once). Such a
# field is emptied and typed again a key at a time, each key waited for, so that none
# follows a key not yet taken.
type_field() {
  type_text "$1"
  wait_tries=10 wait_for focused_holds "$1" && return 0
  echo "  the field held '$(focused_text)' where '$1' was typed: typed again a key at a time"
  key End shift+Home Delete
  local i
  for ((i = 0; i < ${#1}; i++)); do
    type_text "${1:i:1}"
    wait_tries=20 wait_for focused_holds "${1:0:i+1}" ||
      { fail "the field holds '$(focused_text)' where '${1:0:i+1}' was typed"; return 1; }
  done
}

# Starts a desktop and the program in a start-up folder with the batch, and waits until
# it has the keyboard. Wine's notes on the taskbar object (whose progress calls do
# nothing under Wine) go to program.log.
start() {
  desktop_start setxkbmap -layout us,ru
  write_long_batch
  (cd "$work" && WINEDEBUG=-all,fixme+explorerframe exec "$wine" "$exe" >"$work/program.log" 2>&1) &
  program=$!
  expect_active "$main_title"
  # Each try starts the probe under Wine: twenty take many seconds.
  wait_tries=20 wait_for has_the_keyboard ||
    { fail "the program did not take the keyboard"; screen_shown; }
}

stop() { desktop_stop; }

# The taskbar object's calls as Wine notes them, the first of each kind only: "state
# FLAGS" and "value DONE of TOTAL" (Wine writes the numbers in hexadecimal).
taskbar_calls() {
  sed -n -e 's/.*SetProgressState.* flags \([0-9a-f]*\) stub.*/state \1/p' \
    -e 's/.*SetProgressValue.* ullCompleted \([0-9a-f]*\), ullTotal \([0-9a-f]*\) stub.*/value \1 of \2/p' \
    "$work/program.log" | tr '\n' ';'
}

# --- cases --------------------------------------------------------------------------

# The window answers all along and moves; a second Space and "&Настройка" start nothing;
# the pages are the series. The taskbar button, once the shell has made it, is told that
# the run has begun and how many of its pages are done.
case_the_window_lives_through_a_run() { outlasting window_lives_through_a_run; }
window_lives_through_a_run() {
  start
  probe taskbar
  local began ended window
  began=$(now_ms)
  start_run
  window=$(xdotool search --name "^$main_title\$" | head -1)
  probe ping stop-ping >"$work/pings" 2>/dev/null &
  local pinger=$!
  key space
  key alt+Cyrillic_o Cyrillic_en
  key Escape Escape
  xdotool windowmove "$window" 300 250
  wait_for moved_right "$window" || fail "the window did not move during the run: at $(left_of "$window")"
  if page_exists "$batch_pages"; then
    touch "$work/stop-ping"
    wait "$pinger"
    stop
    return 1
  fi
  wait_tries=1200 wait_for run_done || fail "the run did not end"
  ended=$(now_ms)
  touch "$work/stop-ping"
  wait "$pinger"
  echo "  run of $batch_pages pages: $((ended - began)) ms; $(cat "$work/pings")"
  local sent answered worst hung
  read -r _ sent _ answered _ worst _ _ hung < <(tr -d '\r' <"$work/pings")
  [ "${sent:-0}" -ge 20 ] || fail "only ${sent:-0} pings were sent during the run"
  [ "$answered" = "$sent" ] || fail "$answered of $sent pings were answered"
  # A held message loop answers only once the run is over, seconds later. Windows takes
  # a window that has not answered for 5 s for hung: within that is all it asks.
  [ "$worst" -lt 5000 ] || fail "a ping waited $worst ms for its answer, past the system's 5 s"
  [ "$hung" = 0 ] || fail "the window was taken for hung $hung times"
  xdotool search --onlyvisible --name '^Настройка$' >/dev/null &&
    fail "the settings window was shown during the run"
  expect_no_run_after_the_run
  expect_series
  # Wine's taskbar object shows nothing: its notes show that it was made and called (the
  # whole series of calls is the window test's).
  local calls
  calls=$(taskbar_calls)
  echo "  taskbar: $calls"
  [[ "$calls" =~ ^state\ 1\;value\ [0-9a-f]+\ of\ $(printf %x "$batch_pages")\;$ ]] ||
    fail "the taskbar was not told the run began and how far it got: $calls"
  stop
}

# Closing the main window during the run, by Alt+F4 and by "&Выход", stops it and ends
# the program; the pages are a prefix of the series.
case_closing_stops_the_run() {
  local how
  for how in "alt+F4" "alt+Cyrillic_o Cyrillic_ve"; do
    start
    start_run
    wait_for page_exists 3
    close_during_run "$how"
    stop
  done
}

# A page that another program holds open shared with nobody stops the run there: the box
# comes once the run has stopped, with the pages before it whole and none after it.
# Dismissed, the focus is back on "Размножить": Space there runs the whole series again
# once the page is free.
case_a_locked_page_shows_its_box_after_the_run_stops() {
  start
  probe lock pages/out20.html stop-lock >"$work/lock" 2>/dev/null &
  local locker=$!
  wait_for grep -q locked "$work/lock" || fail "the page was not locked"
  start_run
  wait_for is_active "Tamblet " || { fail "no box"; screen_shown; }
  [ "$(pages_written)" -eq 20 ] || fail "$(pages_written) pages on disk when the box came, expected 20"
  for k in 1 19; do
    cmp -s "$work/pages/out$k.html" "$work/series/out$k.html" || fail "page $k is not whole"
  done
  [ ! -s "$work/pages/out20.html" ] || fail "the locked page was written"
  touch "$work/stop-lock"
  wait "$locker"
  key Return
  expect_active "$main_title"
  wait_tries=20 wait_for has_the_keyboard ||
    { fail "the focus is not back on \"Размножить\""; screen_shown; }
  key space
  wait_tries=1200 wait_for run_done || { fail "Space after the box did not run"; screen_shown; }
  expect_series
  stop
}

# --- runner -------------------------------------------------------------------------

run_cases "$@"
