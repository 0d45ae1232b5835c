#!/usr/bin/env bash
# tamblet.exe under Wine on a real X server, driven by keys as a person drives it: each
# case starts the program on a display of its own with the openbox window manager, in
# a fresh start-up folder, presses keys with xdotool without a click first, and reads
# what a user would see: the active window and the files on disk.
# Usage: keys_test.sh TAMBLET_EXE [CASE...]   (all cases when none is named; WINEPREFIX
# and the locale as scripts/test_windows.sh sets them; TAMBLET_MAKE_SHORTCUT and
# TAMBLET_PROBE name the helper programs, as CTest sets them)
set -uo pipefail
source "$(dirname "$0")/../../support/wine_layout.sh"
exe=$(realpath "$1")
shift
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

# A Wine program starts in about a second.
key_pause=0.2
wait_tries=200
source "$(dirname "$0")/../../support/desktop.sh"

# Starts a desktop and the program in a new start-up folder with settings (none with
# without_settings=yes), a source page and a templates file.
start() {
  start_desktop
  # Output to files: Wine's services inherit it and would hold a pipe open.
  (cd "$work" && exec "$wine" "$exe" >"$work/program.log" 2>&1) &
  program=$!
}

# The same, with the program started from a shortcut made as the installer makes the
# Start menu's (the start-up folder its working folder), in the Wine prefix of the display
# scale DPI (96 the build's own, another one made by at_scale.sh). The program goes on
# alone: a case ends it with "&Выход".
start_from_shortcut() {
  local dpi=$1 prefix=$WINEPREFIX link
  start_desktop
  # With the display set: a prefix's first program started without one would keep its
  # windows off the screen.
  if [ "$dpi" != 96 ]; then
    bash "$(dirname "$0")/../../support/at_scale.sh" "$dpi" "$WINEPREFIX" cmd /c exit >/dev/null 2>&1
    prefix=$WINEPREFIX-$dpi
  fi
  link=$(winpath "$work/Tamblet.lnk")
  WINEPREFIX=$prefix "$wine" "$TAMBLET_MAKE_SHORTCUT" "$link" "$(winpath "$exe")" \
    "$(winpath "$work")" >"$work/shortcut.log" 2>&1 </dev/null || fail "no shortcut made"
  (cd / && WINEPREFIX=$prefix exec "$wine" start "$link" >"$work/program.log" 2>&1) &
  program=$!
}
winpath() { echo "Z:${1//\//\\}"; }

start_desktop() {
  # Cyrillic letters on the keyboard from the start. Otherwise xdotool types each one by
  # mapping it to a spare key for a moment, and every program on the display reloads its
  # keyboard twice a letter: Wine then reads the key after it is mapped back to nothing,
  # and a window shown meanwhile is taken by Wine to be where the window manager's new
  # frame was before it was placed, (0, 0), so that clicks on it go elsewhere.
  desktop_start setxkbmap -layout us,ru
  setxkbmap -query | grep -q '^layout: *us,ru$' || fail "the keyboard layout was not set"
  write_run_files
  [ "${without_settings:-}" = yes ] || printf 'links.kvz\r\n#' >"$work/setup.ini"
}

stop() { desktop_stop; }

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
  expect_pages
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

# Enter presses the focused "Размножить" as Space does, whatever came before: the start,
# the error box dismissed (with Enter, on its OK button), the settings window closed
# with a click on "Отмена". Each press runs with the fields empty, which the box then
# says is wrong.
not_shown() { ! xdotool search --name "^$1\$" >/dev/null; }
enter_presses_the_button() {
  key Return
  expect_active "Tamblet "
  key Return
  expect_active "Tamblet Ver 2.0 for Windows"
}
case_enter_presses_the_focused_button() {
  start
  expect_active "Tamblet Ver 2.0 for Windows"
  enter_presses_the_button
  enter_presses_the_button
  key alt+Cyrillic_o Cyrillic_en
  expect_active "Настройка"
  click_in "Настройка" 273 112  # "Отмена", {232, 80, 75, 25}
  expect_active "Tamblet Ver 2.0 for Windows"
  enter_presses_the_button
  stop
  # Started from the Start menu, at 100 % and at 150 %.
  local dpi
  for dpi in 96 144; do
    start_from_shortcut "$dpi"
    expect_active "Tamblet Ver 2.0 for Windows"
    enter_presses_the_button
    key alt+Cyrillic_o Cyrillic_ve
    wait_for not_shown "Tamblet Ver 2.0 for Windows" || fail "the program did not end at $dpi dpi"
    stop
  done
  # Without settings the start-up box comes first.
  without_settings=yes start
  expect_active "Tamblet "
  key Return
  expect_active "Tamblet Ver 2.0 for Windows"
  enter_presses_the_button
  stop
}

# The command line: a file dropped on the program (or any other argument) is refused in
# the error box and on standard error, and the program ends with status 2 once the box
# is dismissed, with no window of its own; --version writes the version to standard
# output and ends it with status 0, and --help its help, in the ANSI code page.
case_command_line() {
  desktop_start
  (cd "$work" && exec "$wine" "$exe" page.html >"$work/out" 2>"$work/err") &
  program=$!
  expect_active "Tamblet "
  not_shown "Tamblet Ver 2.0 for Windows" || fail "the main window opened"
  key Return
  wait "$program"
  local status=$?
  [ "$status" -eq 2 ] || fail "a refused argument ended the program with $status"
  tr -d '\r' <"$work/err" | grep -qx "tamblet: unrecognized argument 'page.html'; try 'tamblet --help'" ||
    fail "standard error holds $(cat "$work/err")"
  "$wine" "$exe" --version >"$work/out" 2>"$work/err" </dev/null
  status=$?
  [ "$status" -eq 0 ] || fail "--version ended the program with $status"
  head -1 "$work/out" | tr -d '\r' | grep -qx 'tamblet [0-9.]*' ||
    fail "--version wrote $(cat "$work/out")"
  # Redirected with no console, the help is in the ANSI code page (1251), lines ended in
  # CR LF, as tamblet-run.exe writes its own.
  "$wine" "$exe" --help >"$work/out" 2>"$work/err" </dev/null
  status=$?
  [ "$status" -eq 0 ] || fail "--help ended the program with $status"
  LC_ALL=C grep -q $'when "\xD0\xE0\xE7\xEC\xED\xEE\xE6\xE8\xF2\xFC" is pressed\. The templates file and the\r$' "$work/out" ||
    fail "--help wrote $(od -c "$work/out" | head -20)"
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

# Clicks at (x, y) of the window titled $1, its frame and caption included (the X window
# Wine makes for a form is the whole window: 4 pixels of frame at the sides, frame and
# caption 20 at the top, under the menu bar if there is one). Wine finds what a click is
# on from the click's place on the screen and where it has its windows. A program behind
# on the display's events when its window is shown can keep that window at (0, 0), where
# the window manager's frame was before it was placed, and never learn better: a click
# then lands elsewhere. So the click waits until Wine has the window where X has it (the
# probe reads Wine's place); when it still differs after a few tries, the window is moved
# to where it already is, and the window manager's answer tells Wine its place.
click_in() {
  local window place tries
  window=$(xdotool search --name "^$1\$" | head -1)
  # Each try starts the probe under Wine, which paces the tries: forty take many seconds.
  for tries in $(seq 40); do
    place=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
    [ "$("$wine" "$TAMBLET_PROBE" place "$1" 2>/dev/null | tr -d '\r')" = "$place" ] && break
    if [ "$tries" = 5 ]; then xdotool windowmove "$window" ${place% *} ${place#* }; fi
    if [ "$tries" = 40 ]; then
      fail "Wine has '$1' at $("$wine" "$TAMBLET_PROBE" place "$1" 2>&1 | tr -d '\r'), X at $place"
    fi
  done
  xdotool mousemove --window "$window" "$2" "$3" click 1
  sleep "$key_pause"
}

# Opened by Alt+О, Н, the settings window takes the mouse: a click in the second field
# moves the focus there (the end character typed goes into it), and a click on
# "Сохранить" saves and hides the window.
case_settings_window_from_mnemonics_takes_the_mouse() {
  start
  expect_active "Tamblet Ver 2.0 for Windows"
  key alt+Cyrillic_o Cyrillic_en
  expect_active "Настройка"
  click_in "Настройка" 94 110  # the end character's field, {8, 80, 97, 21}, right of "#"
  type_text '$'
  click_in "Настройка" 169 112  # "Сохранить", {128, 80, 75, 25}
  expect_file setup.ini 'links.kvz\r\n#$'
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

run_cases "$@"
