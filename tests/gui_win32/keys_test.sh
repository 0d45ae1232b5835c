#!/usr/bin/env bash
# tamblet.exe under Wine on a real X server, driven by keys as a person drives it: each
# case starts the program on a display of its own with the openbox window manager, in
# a fresh start-up folder, presses keys with xdotool without a click first, and reads
# what a user would see: the active window and the files on disk.
# Usage: keys_test.sh TAMBLET_EXE [CASE...]   (all cases when none is named; WINEPREFIX
# and the locale as scripts/test_windows.sh sets them)
set -uo pipefail
exe=$(realpath "$1")
shift
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

failures=0
work=""

fail() {
  echo "  FAIL: $*"
  failures=$((failures + 1))
  return 1
}

# Waits up to 10 s for a command to succeed (a Wine program starts in about a second).
wait_for() {
  local i
  for i in $(seq 200); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  return 1
}

wm_ready() { xprop -root -notype _NET_WORKAREA | grep -q =; }
active_title() { xdotool getactivewindow getwindowname 2>/dev/null; }
is_active() { [ "$(active_title)" = "$1" ]; }
key() { xdotool key --delay 40 "$@"; sleep 0.2; }
type_text() { xdotool type --delay 30 "$1"; sleep 0.2; }

expect_active() {
  wait_for is_active "$1" || fail "active window is '$(active_title)', expected '$1'"
}
expect_file() {
  local want
  want=$(printf '%b' "$2" | od -An -c)
  wait_for test -f "$work/$1" || { fail "$1 was not written"; return; }
  [ "$(od -An -c <"$work/$1")" = "$want" ] || fail "$1 holds $(od -An -c <"$work/$1"), expected $want"
}

# Starts a display, the window manager and the program in a new start-up folder with
# settings, a source page and a templates file.
start() {
  work=$(mktemp -d)
  printf 'l1\r\nl2\r\n' >"$work/page.html"
  printf '<a>\r\n#\r\n<b>\r\n#\r\n' >"$work/links.kvz"
  printf 'links.kvz\r\n#' >"$work/setup.ini"
  local n
  for n in $(seq 140 199); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  wait_for test -e "/tmp/.X11-unix/X$n" || fail "no X server"
  # Cyrillic letters on the keyboard from the start: xdotool types a letter the keymap
  # lacks by mapping it to a spare key for a moment, and Wine, which reads the mapping
  # only when it takes the key, then finds the key already mapped back to nothing.
  setxkbmap -layout us,ru
  openbox >"$work/openbox.log" 2>&1 &
  wm=$!
  # openbox manages windows only once it has laid out the desktop, which it announces
  # last (_NET_WORKAREA).
  wait_for wm_ready || fail "no window manager"
  # Output to files: Wine's services inherit it and would hold a pipe open.
  (cd "$work" && exec "$wine" "$exe" >"$work/program.log" 2>&1) &
  program=$!
}

stop() {
  kill "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  kill "$wm" "$xvfb" 2>/dev/null
  wait "$wm" "$xvfb" 2>/dev/null
  rm -rf "$work"
}

# From the focus at start ("Размножить"): the three fields typed, then Space on the
# button runs.
run_by_keys() {
  key Tab
  type_text page.html
  key Tab Tab
  type_text 2
  key Tab
  type_text out
  key Tab space
  expect_file out1.html 'l1\r\n<a>\r\nl2\r\n'
  expect_file out2.html 'l1\r\n<b>\r\nl2\r\n'
}

# --- cases --------------------------------------------------------------------------

# The main window is active at start, its first control focused: the first keys are
# not lost.
case_main_window_has_the_keyboard_at_start() {
  start
  expect_active "Tamblet Ver 2.0 for Windows"
  run_by_keys
  stop
}

# Alt+О, Н opens the settings window, active with the focus on "Обзор..."; Space there
# opens the file dialog, Esc closes it and the focus is back on the button: Tab goes on
# to the second field, and Space on "Сохранить" saves what was typed there.
case_settings_window_from_alt_and_mnemonics() {
  start
  expect_active "Tamblet Ver 2.0 for Windows"
  key alt+Cyrillic_o Cyrillic_en
  expect_active "Настройка"
  key space
  expect_active "Выбор файла шаблонов"
  key Escape
  expect_active "Настройка"
  key Tab
  type_text '$'
  key Tab space
  expect_file setup.ini 'links.kvz\r\n$'
  expect_active "Tamblet Ver 2.0 for Windows"
  stop
}

# Alt alone enters the menu bar and Esc leaves it: the keys after go to the controls.
case_alt_then_escape_leaves_the_menu() {
  start
  expect_active "Tamblet Ver 2.0 for Windows"
  key alt
  key Escape
  run_by_keys
  stop
}

# --- runner -------------------------------------------------------------------------

cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
  mapfile -t cases < <(declare -F | awk '{print $3}' | grep '^case_' | sed 's/^case_//')
fi
for name in "${cases[@]}"; do
  before=$failures
  echo "case $name"
  "case_$name"
  [ "$failures" -eq "$before" ] && echo "  ok"
done
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
