#!/usr/bin/env bash
# The windows on a real X server, driven by keys as a person drives them: each case
# starts its own Xvfb display with the openbox window manager, starts the program
# (the probe build, which also logs focus, error boxes and window sizes) in a fresh
# start-up folder, presses keys with xdotool and reads what a user would see: the
# active window, files on disk, the box's text, window sizes.
# Usage: x11_test.sh PROBE [CASE...]   (all cases when none is named)
set -uo pipefail
probe=$(realpath "$1")
shift

source "$(dirname "$0")/../../support/desktop.sh"

last_focus() { grep '^focus ' "$work/log" | tail -1 | cut -d' ' -f2; }
has_focus() { [ "$(last_focus)" = "$1" ]; }

expect_focus() {
  wait_for has_focus "$1" || fail "focus is on '$(last_focus)', expected '$1'"
}
# The frame of the window titled $1 as "X,Y WxH": its top left corner and outer size, from
# the inside's place and size and the frame the window manager announced.
frame_geometry() {
  local id x y width height left right top bottom
  id=$(xdotool search --name "^$1\$" | head -1)
  read -r x y width height < <(xwininfo -id "$id" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
         /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  IFS=', ' read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //')
  echo "$((x - left)),$((y - top)) $((width + left + right))x$((height + top + bottom))"
}
expect_frame() {
  local got
  got=$(frame_geometry "$1")
  [ "$got" = "$2" ] || fail "the frame of '$1' is at $got, expected $2"
}

# Starts a desktop and the program in a new start-up folder whose setup.ini is $1 (none
# when empty).
start() {
  desktop_start
  write_run_files
  [ -n "$1" ] && printf '%b' "$1" >"$work/setup.ini"
  (cd "$work" && XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" \
    TAMBLET_PROBE_LOG="$work/log" exec "$probe" >"$work/program.log" 2>&1) &
  program=$!
}

stop() { desktop_stop; }

# --- cases --------------------------------------------------------------------------

# The settings window opened from the menu is in front with the keyboard: the focus on
# "Обзор..." at first, Tab and typing go there, Enter on the focused "Сохранить" saves;
# shown again, the focus is where it was last; chosen again while shown, the main window
# keeps the keyboard. Both windows are mapped once, at their final size, with their frames
# where the design puts them.
case_settings_window_takes_the_keyboard() {
  start 'links.kvz\r\n#'
  expect_active "Tamblet Ver 2.0 for Windows"
  expect_focus Form1.Button1
  key alt+Cyrillic_o Cyrillic_en
  expect_active "Настройка"
  expect_focus Form2.Button1
  key Tab
  expect_focus Form2.Edit2
  type_text '$'
  key Tab
  expect_focus Form2.Button2
  key Return
  expect_file setup.ini 'links.kvz\r\n$'
  expect_active "Tamblet Ver 2.0 for Windows"
  key alt+Cyrillic_o Cyrillic_en
  expect_active "Настройка"
  expect_focus Form2.Button2
  xdotool search --name "Tamblet Ver" windowactivate
  expect_active "Tamblet Ver 2.0 for Windows"
  expect_focus Form1.Button1
  # The Tab after the menu goes to the main window's next control once the menu is
  # done with: the settings window did not take the keyboard.
  key alt+Cyrillic_o Cyrillic_en Tab
  expect_focus Form1.Edit1
  expect_active "Tamblet Ver 2.0 for Windows"
  grep -q '^exposed Form1 348x201 outer 350x226$' "$work/log" || fail "main window first drawn at $(grep '^exposed Form1' "$work/log")"
  grep -q '^exposed Form2 338x121 outer 340x146$' "$work/log" || fail "settings window first drawn at $(grep '^exposed Form2' "$work/log")"
  ! grep '^resized Form[12]' "$work/log" || fail "a window changed size after it was drawn"
  expect_frame "Tamblet Ver 2.0 for Windows" "200,108 350x226"
  expect_frame "Настройка" "200,213 340x146"
  stop
}

# Space and Enter press the focused button; Enter and Esc in an edit press nothing.
case_keys_on_buttons() {
  start 'links.kvz\r\n#'
  expect_active "Tamblet Ver 2.0 for Windows"
  run_by_keys
  stop
}

# The error box shows its caption whole and its text; dismissed, the window that was
# active is active again with its focused control, at start-up and in the settings
# window alike.
case_error_box() {
  start ''
  wait_for is_active "Tamblet " || fail "no error box at start-up"
  grep -q '^box Tamblet |File not found\.$' "$work/log" || fail "box: $(grep '^box' "$work/log")"
  # Below it, where setup.ini was looked for and what makes it.
  grep -qxF "detail Файл настроек «$(realpath "$work")/setup.ini» не найден; его создаёт «&Опции» → «&Настройка» → «Сохранить»." \
    "$work/log" || fail "the box's second line: $(grep '^detail' "$work/log")"
  local width
  width=$(xwininfo -id "$(xdotool getactivewindow)" | awk '/Width:/ {print $2}')
  # openbox's title bar needs about 190 px for the icon, "Tamblet " and three buttons.
  [ "$width" -ge 190 ] || fail "the box is $width px wide: its caption is cut"
  key Return
  expect_active "Tamblet Ver 2.0 for Windows"
  expect_focus Form1.Button1
  key alt+Cyrillic_o Cyrillic_en
  expect_active "Настройка"
  mkdir "$work/setup.ini"
  key Tab Tab
  expect_focus Form2.Button2
  key space
  wait_for is_active "Tamblet " || fail "no error box for a failed save"
  key Return
  expect_active "Настройка"
  expect_focus Form2.Button2
  stop
}

# After the open-file dialog is cancelled or confirmed, the window that opened it is
# active again with the focus on its "Обзор..." button.
case_dialog_gives_focus_back() {
  start 'links.kvz\r\n#'
  expect_active "Tamblet Ver 2.0 for Windows"
  key alt+Cyrillic_o Cyrillic_en
  expect_active "Настройка"
  key space
  expect_active "Выбор файла шаблонов"
  key Escape
  expect_active "Настройка"
  expect_focus Form2.Button1
  key space
  expect_active "Выбор файла шаблонов"
  type_text "$work/links.kvz"
  key Return
  expect_active "Настройка"
  expect_focus Form2.Button1
  key Tab Tab
  key Return
  expect_file setup.ini "$work/links.kvz\\r\\n#"
  expect_active "Tamblet Ver 2.0 for Windows"
  key Tab Tab
  expect_focus Form1.Button2
  key space
  expect_active "Выбор исходного файла"
  key Escape
  expect_active "Tamblet Ver 2.0 for Windows"
  expect_focus Form1.Button2
  stop
}

# F10 opens the menu and Alt alone selects the menu bar; Esc leaves the menu; the
# menu's Exit ends the program.
case_menu_keys() {
  start 'links.kvz\r\n#'
  expect_active "Tamblet Ver 2.0 for Windows"
  expect_focus Form1.Button1
  key F10
  key Escape Escape
  # Out of the menu, the letter goes to the focused button, which does nothing with it,
  # and the Tab after it to the main window's next control.
  key Cyrillic_en Tab
  expect_focus Form1.Edit1
  expect_active "Tamblet Ver 2.0 for Windows"
  key F10 Cyrillic_en
  expect_active "Настройка"
  xdotool search --name "Tamblet Ver" windowactivate
  expect_active "Tamblet Ver 2.0 for Windows"
  key alt Down Cyrillic_ve
  wait_for bash -c "! kill -0 $program" || fail "the menu's Exit did not end the program"
  stop
}

# The frame is asked of the window manager only where one that answers the request runs:
# with no window manager, and with the root's properties left by one that has gone (they
# name a window that no longer exists), the main window is shown with no request and no
# wait for an answer; under openbox the request is sent.
case_frame_asked_only_of_a_window_manager() {
  work=$(mktemp -d)
  xvfb_start "$work" || fail "no X server"
  printf 'links.kvz\r\n#' >"$work/setup.ini"
  local desktop
  for desktop in none gone openbox; do
    case $desktop in
      gone)
        xprop -root -f _NET_SUPPORTING_WM_CHECK 32x -set _NET_SUPPORTING_WM_CHECK 0x7fff01
        xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_REQUEST_FRAME_EXTENTS
        ;;
      openbox) wm_start "$work/openbox.log" || fail "no window manager" ;;
    esac
    rm -f "$work/log"
    (cd "$work" && XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" \
      TAMBLET_PROBE_LOG="$work/log" TAMBLET_PROBE_END_WHEN_SHOWN=1 exec "$probe" \
      >"$work/program.log" 2>&1) &
    program=$!
    wait "$program" || fail "$desktop: the program ended with $?"
    grep -q '^exposed Form1' "$work/log" || fail "$desktop: the main window was not shown"
    if [ "$desktop" = openbox ]; then
      grep -q '^frame asked$' "$work/log" || fail "openbox: the frame was not asked for"
    elif grep -q '^frame' "$work/log"; then
      fail "$desktop: $(grep -c '^frame asked' "$work/log") requests and" \
        "$(grep -c '^frame waited' "$work/log") waits for the frame with nothing to answer"
    fi
  done
  stop
}

# A run that read files of LF lines warns of them once, after the run, in a box with the
# warning icon that names each file: after a run that wrote its page, and after the error
# box of a run that failed (which stopped before the templates file).
warnings() { [ "$(grep -c '^icon warning$' "$work/log")" = "$1" ]; }
boxes() { [ "$(grep -c '^icon ' "$work/log")" = "$1" ]; }
case_lf_files_warning() {
  start 'lf.kvz\r\n#'
  printf '<p>\n</p>\n' >"$work/lf.html"
  printf 'A\n#\nB\n' >"$work/lf.kvz"
  expect_active "Tamblet Ver 2.0 for Windows"
  expect_focus Form1.Button1
  key Tab
  type_text lf.html
  key Tab Tab
  expect_focus Form1.Edit2
  type_text 1
  key Tab
  type_text out
  key Tab
  expect_focus Form1.Button1
  key Return
  wait_for warnings 1 || fail "no warning after the run: $(grep '^box' "$work/log")"
  expect_active "Tamblet "
  grep -qx '«lf.html»' "$work/log" && grep -qx '«lf.kvz»' "$work/log" ||
    fail "the warning names: $(cat "$work/log")"
  expect_file out1.html 'A\n#\nB\n\r\n<p>\n</p>\n\r\n'
  key Return
  expect_active "Tamblet Ver 2.0 for Windows"
  expect_focus Form1.Button1
  # Line 2 of a one-line source: the error box, then the warning.
  key Tab Tab Tab
  expect_focus Form1.Edit2
  type_text 2
  key Tab Tab
  expect_focus Form1.Button1
  key Return
  wait_for boxes 2 || fail "no error box: $(grep '^box' "$work/log")"
  grep '^box ' "$work/log" | tail -1 | grep -qxF 'box Tamblet |Line number 2 is out of range (1 to 1)' ||
    fail "the error box: $(grep '^box' "$work/log")"
  key Return
  wait_for warnings 2 || fail "no warning after the failed run: $(grep '^box' "$work/log")"
  key Return
  expect_active "Tamblet Ver 2.0 for Windows"
  stop
}

# --- runner -------------------------------------------------------------------------

run_cases "$@"
