#!/usr/bin/env bash
# The windows on a Wayland compositor (Weston), where Qt draws each window's frame itself
# (client-side decorations). Two kinds of case. On Weston's headless backend, which has
# no input at all, the probe build logs what is drawn and triggers menu commands itself
# (TAMBLET_PROBE_TRIGGER). On Weston nested in an Xvfb display (its X11 backend), which
# takes the keys xdotool presses into its window, the cases drive the program by keys
# as a person does. The program is given no X display: it must draw on Wayland.
# Usage: wayland_test.sh PROBE [CASE...]   (all cases when none is named)
set -uo pipefail
probe=$(realpath "$1")
shift

source "$(dirname "$0")/../../support/desktop.sh"

last_focus() { grep '^focus ' "$work/log" | tail -1 | cut -d' ' -f2; }
has_focus() { [ "$(last_focus)" = "$1" ]; }
logged() { grep -q "$1" "$work/log"; }

expect_focus() {
  wait_for has_focus "$1" || fail "focus is on '$(last_focus)', expected '$1'"
}
expect_logged() {
  wait_for logged "$1" || fail "not logged: $1; the log: $(tr '\n' '|' <"$work/log")"
}

# start BACKEND SETTINGS [VARIABLE=VALUE...]: starts Weston on BACKEND (headless, or x11
# on a display of its own), then the program in a new start-up folder whose setup.ini is
# SETTINGS (none when empty), with the probe's variables given.
start() {
  local backend=$1 settings=$2
  shift 2
  nested=$([ "$backend" = x11 ] && echo yes || echo no)
  if [ "$nested" = yes ]; then desktop_start; else work=$(mktemp -d); fi
  # CI runs as root with no session: the compositor and the program need a runtime folder.
  runtime=$work/runtime
  mkdir -m 700 "$runtime"
  XDG_RUNTIME_DIR=$runtime weston --no-config --backend="$backend-backend.so" --use-pixman \
    --socket=wayland-tamblet --width=800 --height=600 --idle-time=0 >"$work/weston.log" 2>&1 &
  weston=$!
  wait_for test -S "$runtime/wayland-tamblet" || fail "no compositor: $(tail -3 "$work/weston.log")"
  write_run_files
  [ -n "$settings" ] && printf '%b' "$settings" >"$work/setup.ini"
  touch "$work/log"
  (cd "$work" && exec env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-tamblet \
    QT_QPA_PLATFORM=wayland XDG_CONFIG_HOME="$work/config" TAMBLET_PROBE_LOG="$work/log" "$@" \
    "$probe" >"$work/program.log" 2>&1) &
  program=$!
  expect_logged '^exposed Form1 '
}

stop() {
  kill "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  kill "$weston" 2>/dev/null
  wait "$weston" 2>/dev/null
  if [ "$nested" = yes ]; then desktop_stop; else rm -rf "$work"; fi
}

# --- headless cases -----------------------------------------------------------------

# Each window is first drawn with the design's outer size, Qt's frame included (3 px
# each side and a 30 px caption on Weston), and does not change size afterwards.
# "synced" is logged once both windows are drawn and the program has handled everything
# the compositor sent it up to a round trip after that: any resize would come before.
case_windows_first_drawn_at_design_sizes() {
  start headless 'links.kvz\r\n#' TAMBLET_PROBE_TRIGGER="N2 sync"
  expect_logged '^synced$'
  logged '^exposed Form1 344x193 outer 350x226$' || fail "main window first drawn at $(grep '^exposed Form1' "$work/log")"
  logged '^exposed Form2 334x113 outer 340x146$' || fail "settings window first drawn at $(grep '^exposed Form2' "$work/log")"
  ! grep '^resized Form[12]' "$work/log" || fail "a window changed size after it was drawn"
  stop
}

# Where Qt draws no frame (a compositor that draws it, as KDE Plasma's does, never says
# how large it is), each window starts at the inside a usual frame leaves, as on X.
case_windows_without_client_frame() {
  start headless 'links.kvz\r\n#' TAMBLET_PROBE_TRIGGER=N2 QT_WAYLAND_DISABLE_WINDOWDECORATION=1
  expect_logged '^exposed Form2 '
  logged '^exposed Form1 348x201 outer 348x201$' || fail "main window first drawn at $(grep '^exposed Form1' "$work/log")"
  logged '^exposed Form2 338x121 outer 338x121$' || fail "settings window first drawn at $(grep '^exposed Form2' "$work/log")"
  stop
}

# Without settings the box says so at start-up, with the main window on screen.
case_error_box_at_start() {
  start headless ''
  expect_logged '^box Tamblet |File not found\.$'
  stop
}

# --- cases driven by keys -----------------------------------------------------------

# Tab goes round the main window's controls in order; Enter and Esc in a field press
# nothing; Enter and Space press the focused "Размножить", which writes the pages.
case_run_by_keys() {
  start x11 'links.kvz\r\n#'
  run_by_keys
  stop
}

# F10 opens the menu and its "Настройка" the settings window, with the keyboard on its
# "Обзор..."; Enter on the focused "Сохранить" saves, and the main window has the
# keyboard back; shown again from the menu bar that Alt alone selects, the settings
# window has it where it was last.
case_settings_window_from_the_menu() {
  start x11 'links.kvz\r\n#'
  expect_focus Form1.Button1
  key F10 Return Return
  expect_focus Form2.Button1
  key Tab
  expect_focus Form2.Edit2
  type_text '$'
  key Tab
  expect_focus Form2.Button2
  key Return
  expect_file setup.ini 'links.kvz\r\n$'
  expect_focus Form1.Button1
  key alt Down Return
  expect_focus Form2.Button2
  stop
}

# After the box and after the open-file dialog the window that was active has the
# keyboard back, on the control that had it.
case_box_and_dialog_give_focus_back() {
  start x11 ''
  expect_logged '^box Tamblet |File not found\.$'
  key Return
  expect_focus Form1.Button1
  key Tab Tab
  expect_focus Form1.Button2
  key space
  expect_logged '^exposed OpenDialog1 '
  key Escape
  expect_focus Form1.Button2
  stop
}

# --- runner -------------------------------------------------------------------------

run_cases "$@"
