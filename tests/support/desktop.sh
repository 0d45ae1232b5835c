# What the real-X script tests share, sourced by them: a desktop of their own (Xvfb with
# the openbox window manager) started and stopped around each case, keys pressed with
# xdotool, checks of what a user sees (the active window's title, files in the case's
# folder $work), and the runner of the script's case_* functions. A script may set,
# before it sources this file: key_pause (seconds after each key, default 0.15) and
# wait_tries (how many times of 50 ms wait_for tries, default 100).

key_pause=${key_pause:-0.15}
wait_tries=${wait_tries:-100}
failures=0
work=""

fail() {
  echo "  FAIL: $*"
  failures=$((failures + 1))
  return 1
}

# Waits for a command to succeed, trying every 50 ms.
wait_for() {
  local i
  for i in $(seq "$wait_tries"); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  return 1
}

wm_ready() { xprop -root -notype _NET_WORKAREA | grep -q =; }
active_title() { xdotool getactivewindow getwindowname 2>/dev/null; }
is_active() { [ "$(active_title)" = "$1" ]; }
key() { xdotool key --delay 40 "$@"; sleep "$key_pause"; }
type_text() { xdotool type --delay 30 "$1"; sleep "$key_pause"; }

expect_active() {
  wait_for is_active "$1" || fail "active window is '$(active_title)', expected '$1'"
}
# expect_file NAME BYTES: NAME in $work holds BYTES (printf's escapes) exactly.
expect_file() {
  local want
  want=$(printf '%b' "$2" | od -An -c)
  wait_for test -f "$work/$1" || { fail "$1 was not written"; return; }
  [ "$(od -An -c <"$work/$1")" = "$want" ] || fail "$1 holds $(od -An -c <"$work/$1"), expected $want"
}

expect_no_file() {
  [ ! -e "$work/$1" ] || fail "$1 exists"
}

# The source page (two lines) and the templates file (two blocks, each ended by "#")
# that the runs from the windows read, written into $work.
write_run_files() {
  printf 'l1\r\nl2\r\n' >"$work/page.html"
  printf '<a>\r\n#\r\n<b>\r\n#\r\n' >"$work/links.kvz"
}
# The two pages a run of those files writes with line 2 and the base name "out".
expect_pages() {
  expect_file out1.html 'l1\r\n<a>\r\nl2\r\n'
  expect_file out2.html 'l1\r\n<b>\r\nl2\r\n'
}

# The run from the main window by keys, the same on every desktop (the script defines
# expect_focus, from the program's log): Tab goes round the main window's controls in
# order, and the run's three inputs are typed into their fields; Enter and Esc in a field
# press nothing, as the Tab handled after them shows; Enter and Space on the focused
# "Размножить" write the pages.
run_by_keys() {
  expect_focus Form1.Button1
  key Tab
  expect_focus Form1.Edit1
  type_text page.html
  key Tab
  expect_focus Form1.Button2
  key Tab
  expect_focus Form1.Edit2
  type_text 2
  key Tab
  expect_focus Form1.Edit3
  type_text out
  key Return Escape KP_Enter Tab
  expect_focus Form1.Button1
  expect_no_file out1.html
  key Return
  expect_pages
  rm "$work/out1.html" "$work/out2.html"
  key space
  expect_file out2.html 'l1\r\n<b>\r\nl2\r\n'
}

# xvfb_start FOLDER [SCREEN]: starts a virtual X server of SCREEN (default 1024x768x24)
# pixels, its log in FOLDER/xvfb.log, and sets DISPLAY and xvfb (its process). The server
# chooses its own display number and says it once it accepts clients, so suites started
# at once never race for one number; gives 1 when no server came up.
xvfb_start() {
  local fifo=$1/xvfb.display number=""
  mkfifo -m 600 "$fifo" || return 1
  # -noreset: a server left without clients starts afresh, and what a command run before
  # the window manager set (a keyboard layout) would be undone when it exits.
  Xvfb -displayfd 3 -screen 0 "${2:-1024x768x24}" -nolisten tcp -noreset \
    3>"$fifo" >"$1/xvfb.log" 2>&1 &
  xvfb=$!
  read -r -t 30 number <"$fifo"
  rm -f "$fifo"
  [ -n "$number" ] || return 1
  export DISPLAY=:$number
}

# wm_start LOG: starts openbox on DISPLAY, its output in LOG, sets wm (its process) and
# waits until it manages windows: openbox names itself early and manages windows only
# once it has laid out the desktop, which it announces last (_NET_WORKAREA).
wm_start() {
  openbox >"$1" 2>&1 &
  wm=$!
  wait_for wm_ready
}

# Makes the case's folder $work and starts a display of its own (DISPLAY is set) with
# the window manager; any further arguments are run on the display before the window
# manager starts (a keyboard layout, say).
desktop_start() {
  work=$(mktemp -d)
  xvfb_start "$work" || fail "no X server"
  if [ $# -gt 0 ]; then "$@"; fi
  wm_start "$work/openbox.log" || fail "no window manager"
}

# Ends the program started as $program, the window manager and the display, and
# removes the case's folder.
desktop_stop() {
  kill "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  kill "$wm" "$xvfb" 2>/dev/null
  wait "$wm" "$xvfb" 2>/dev/null
  rm -rf "$work"
}

# Runs the cases named (all case_* functions when none is named), each reported, and
# gives the status: 0 when none failed.
run_cases() {
  local cases=("$@") name before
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
}
