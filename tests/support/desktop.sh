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
key_map_watch=""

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

# The keyboard of every desktop: the US layout, with the Russian letters (lower case, and
# upper case with Shift) in its one group on keys no case presses, the multimedia keys
# 223 to 255, so that every key the cases send, Latin or Cyrillic, is on a key of the
# display's map from the start and is sent by pressing that key alone. A letter found
# nowhere in the map xdotool binds to a spare key just before pressing it and unbinds
# just after, and every program on the display reloads its keyboard twice a letter: one
# that reloads late, busy elsewhere, reads the map already put back and gets a key with
# no letter. Nor are the letters in a second group (a Russian layout beside the US one):
# xdotool then switches to that group around the key alone, and Qt, which matches a
# key's shortcuts once the switch back is handled, takes Alt+О for Alt+J.
# The first key xdotool presses comes from another device than the display's keyboard,
# and the server then hands the core keyboard that device's map and tells every client;
# a Shift pressed first makes that change before the letters are added.
russian_letters=(a be ve ghe de ie io zhe ze i shorti ka el em en o pe er es te u ef ha tse
  che sha shcha hardsign yeru softsign e yu ya)
russian_keymap() {
  local code=223 letter
  setxkbmap -print -layout us | sed '/xkb_symbols/s/};$//; /xkb_symbols/q'
  for letter in "${russian_letters[@]}"; do
    echo "  key <I$code> { [ Cyrillic_$letter, Cyrillic_${letter^^} ] };"
    code=$((code + 1))
  done
  echo '}; };'
}
keyboard_start() {
  xdotool key shift && russian_keymap | xkbcomp -w 0 - "$DISPLAY"
}

# The key map's watch: xev on the root window records every change of the display's key
# map (MappingNotify, which every client gets; xev without the keyboard extension, which
# would take them in silently) in FOLDER/key-map.log. A root property KEY_MAP_WATCH_WORD
# set by the script shows in the log after everything the display did before it.
key_map_watch_seen() { grep -q "^    atom .* (KEY_MAP_WATCH_$2)," "$1/key-map.log"; }
key_map_watch_mark() {
  xprop -root -f "KEY_MAP_WATCH_$2" 8s -set "KEY_MAP_WATCH_$2" 1 && key_map_watch_seen "$@"
}
# key_map_watch_start FOLDER: starts the watch, sets key_map_watch (its process) and waits
# until it sees the display. The mark is set again until it shows: one set before xev
# listens for property changes shows nowhere.
key_map_watch_start() {
  XKB_DISABLE=1 stdbuf -oL xev -root -event property >"$1/key-map.log" 2>&1 &
  key_map_watch=$!
  local i
  for i in $(seq 600); do
    key_map_watch_mark "$1" START >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}
# key_map_unchanged FOLDER: fails when the key map changed since the watch started, once
# the watch has seen all the display did so far.
key_map_unchanged() {
  local i
  xprop -root -f KEY_MAP_WATCH_END 8s -set KEY_MAP_WATCH_END 1
  for i in $(seq 600); do
    key_map_watch_seen "$1" END && break
    sleep 0.05
  done
  key_map_watch_seen "$1" END || { fail "the key map's watch saw nothing more"; return; }
  ! grep -q '^MappingNotify' "$1/key-map.log" || fail "the key map changed during the case:" \
    "$(grep -A1 '^MappingNotify' "$1/key-map.log" | grep -o 'first_keycode [0-9]*' | sort | uniq -c | tr '\n' ' ')"
}

# Makes the case's folder $work and starts a display of its own (DISPLAY is set) with
# its keyboard, the key map's watch and the window manager; any further arguments are
# run on the display before the watch starts.
desktop_start() {
  work=$(mktemp -d)
  key_map_watch=""
  xvfb_start "$work" || fail "no X server"
  keyboard_start || fail "the keyboard was not set up"
  if [ $# -gt 0 ]; then "$@"; fi
  key_map_watch_start "$work" || fail "the key map's watch did not start"
  wm_start "$work/openbox.log" || fail "no window manager"
}

# Fails the case if the key map changed during it; then ends the program started as
# $program, the window manager, the watch and the display, and removes the case's folder.
desktop_stop() {
  [ -z "$key_map_watch" ] || key_map_unchanged "$work"
  kill "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  kill "$wm" "$key_map_watch" "$xvfb" 2>/dev/null
  wait "$wm" "$key_map_watch" "$xvfb" 2>/dev/null
  key_map_watch=""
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
