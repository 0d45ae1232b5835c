#!/usr/bin/env bash
# A long run from the windows on a real X server (Xvfb and openbox, driven by xdotool):
# while a run of a few seconds goes on, the main window answers the window manager's
# pings and can be moved, and a second Space or the settings command starts nothing;
# closing the main window stops the run and ends the program, leaving a prefix of the
# series; an error part of the way through shows its box once the run has stopped.
# Usage: long_run_test.sh PROBE PING [CASE...]   (all cases when none is named)
set -uo pipefail
probe=$(realpath "$1")
ping=$(realpath "$2")
shift 2

source "$(dirname "$0")/../../support/desktop.sh"
source "$(dirname "$0")/../../support/long_batch.sh"

main_title="Tamblet Ver 2.0 for Windows"
main_window() { xdotool search --name "^$main_title\$" | head -1; }
last_focus() { grep '^focus ' "$work/log" | tail -1 | cut -d' ' -f2; }
has_focus() { [ "$(last_focus)" = "$1" ]; }
has_box() { grep -q '^box ' "$work/log"; }
left_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}'; }
moved_right() { [ "$(left_of "$1")" -ge 290 ]; }
# The last page of the batch is whole.
run_done() { cmp -s "$work/pages/out$batch_pages.html" "$work/series/out$batch_pages.html"; }

# Starts a desktop and the program in a start-up folder with the batch.
start() {
  desktop_start
  write_long_batch
  (cd "$work" && XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" \
    TAMBLET_PROBE_LOG="$work/log" exec "$probe" >"$work/program.log" 2>&1) &
  program=$!
  expect_active "$main_title"
}

stop() { desktop_stop; }

# --- cases --------------------------------------------------------------------------

# The window answers every ping while the run goes on, and moves; a second Space and
# "&Настройка" start nothing (the settings window stays hidden, and page 1 is not
# written again once the run is over); the pages are the series, the wait cursor is
# gone and no box was shown.
case_the_window_lives_through_a_run() { outlasting window_lives_through_a_run; }
window_lives_through_a_run() {
  start
  local began ended window
  began=$(now_ms)
  start_run
  window=$(main_window)
  "$ping" "$window" >"$work/pings" &
  local pinger=$!
  key space
  key alt+Cyrillic_o Cyrillic_en
  key Escape
  xdotool windowmove "$window" 300 250
  wait_for moved_right "$window" || fail "the window did not move during the run: at $(left_of "$window")"
  if page_exists "$batch_pages"; then
    kill -TERM "$pinger"
    wait "$pinger"
    stop
    return 1
  fi
  wait_tries=1200 wait_for run_done || fail "the run did not end"
  ended=$(now_ms)
  kill -TERM "$pinger"
  wait "$pinger"
  echo "  run of $batch_pages pages: $((ended - began)) ms; $(cat "$work/pings")"
  local sent answered worst
  read -r _ sent _ answered _ worst _ <"$work/pings"
  [ "$sent" -ge 20 ] || fail "only $sent pings were sent during the run"
  [ "$answered" -ge $((sent - 1)) ] || fail "$answered of $sent pings were answered"
  # A held event loop answers only once the run is over, seconds later. The window
  # manager pings every 3 s and counts a ping unanswered by the next one as missed (two
  # in a row and it takes the window for hung): an answer within that interval is all
  # the desktop asks.
  [ "$worst" -lt 3000 ] || fail "a ping waited $worst ms for its answer, past the window manager's 3 s"
  xdotool search --onlyvisible --name '^Настройка$' >/dev/null &&
    fail "the settings window was shown during the run"
  has_box && fail "a box was shown: $(grep '^box ' "$work/log")"
  expect_no_run_after_the_run
  expect_series
  stop
}

# Closing the main window during the run stops it and ends the program, by each way of
# closing it; the pages are a prefix of the series, and no box is shown.
case_closing_stops_the_run() {
  local how
  for how in "alt+F4" "alt+Cyrillic_o Cyrillic_ve"; do
    batch_pages=6000 start
    start_run
    wait_for page_exists 3
    close_during_run "$how"
    has_box && fail "$how: a box was shown: $(grep '^box ' "$work/log")"
    stop
  done
}

# A page that cannot be written (read-only; immutable when the test runs as root, who
# may write any file) stops the run there: the box shows its error once the run has
# stopped, with the pages before it whole and none after it; dismissed, the focus is on
# "Размножить" again.
case_an_error_shows_its_box_after_the_run_stops() {
  start
  local locked=$work/pages/out50.html
  printf 'kept\r\n' >"$locked"
  if [ "$(id -u)" = 0 ]; then chattr +i "$locked"; else chmod a-w "$locked"; fi
  start_run
  wait_for has_box || fail "no box"
  grep -q '^box Tamblet |File access denied\.$' "$work/log" || fail "box: $(grep '^box' "$work/log")"
  [ "$(pages_written)" -eq 50 ] || fail "$(pages_written) pages on disk when the box came, expected 50"
  for k in 1 49; do
    cmp -s "$work/pages/out$k.html" "$work/series/out$k.html" || fail "page $k is not whole"
  done
  [ "$(cat "$locked")" = $'kept\r' ] || fail "the read-only page was changed"
  if [ "$(id -u)" = 0 ]; then chattr -i "$locked"; else chmod u+w "$locked"; fi
  key Return
  wait_for has_focus Form1.Button1 || fail "the focus is on '$(last_focus)', expected Form1.Button1"
  expect_active "$main_title"
  stop
}

# --- controls during a run ---------------------------------------------------------

# How the probe saw the controls change, sorted: "NAME HOW" a line.
controls_shown() { sed -n 's/^shown //p' "$work/log" | sort; }
controls_changed() { [ "$(grep -c '^shown ' "$work/log")" -ge "$1" ]; }

# While the run goes on, what does nothing looks so: "Размножить", both "Обзор...",
# "&Настройка" and "Сохранить" are disabled and every edit is read-only; "&Выход" and
# "Отмена" are left as they are, and the keyboard focus leaves the disabled button. Once
# the run has ended, everything is as before and the focus is back on "Размножить".
case_controls_show_what_they_do_during_a_run() { outlasting controls_during_a_run; }
controls_during_a_run() {
  start
  local idle="Form1.Button1 Form1.Button2 Form1.N2 Form2.Button1 Form2.Button2"
  local edits="Form1.Edit1 Form1.Edit2 Form1.Edit3 Form2.Edit1 Form2.Edit2"
  local name during="" after=""
  for name in $idle; do during+="$name disabled"$'\n' after+="$name enabled"$'\n'; done
  for name in $edits; do during+="$name read-only"$'\n' after+="$name editable"$'\n'; done
  during=$(printf '%s' "$during" | sort)
  start_run
  wait_for controls_changed 10 || fail "the controls did not change: $(controls_shown)"
  if page_exists "$batch_pages"; then
    stop
    return 1
  fi
  [ "$(controls_shown)" = "$during" ] || fail "during the run: $(controls_shown | tr '\n' ,)"
  [ "$(last_focus)" != Form1.Button1 ] || fail "the focus stayed on the disabled button"
  wait_tries=1200 wait_for run_done || fail "the run did not end"
  wait_for controls_changed 20 || fail "the controls were not given back: $(controls_shown)"
  [ "$(controls_shown)" = "$(printf '%s%s' "$during"$'\n' "$after" | sort)" ] ||
    fail "after the run: $(controls_shown | tr '\n' ,)"
  wait_for has_focus Form1.Button1 || fail "the focus is on '$(last_focus)', expected Form1.Button1"
  expect_active "$main_title"
  stop
}

# --- runner -------------------------------------------------------------------------

run_cases "$@"
