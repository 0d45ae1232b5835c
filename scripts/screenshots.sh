#!/usr/bin/env bash
# Makes docs/*.png from the real windows: the main window, the settings window and the
# error box under Qt's offscreen platform (no display needed), and the main window on a
# Wayland desktop, Weston nested in a virtual X server, with the frame Qt draws there.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target tamblet_screenshots tamblet_x11_probe tamblet_crop_screenshot \
  -j "$(nproc 2>/dev/null || echo 2)"
mkdir -p docs
shots=$(mktemp -d)
pids=()
cleanup() {
  if [ ${#pids[@]} -ne 0 ]; then kill "${pids[@]}" 2>/dev/null || true; fi
  rm -rf "$shots"
}
trap cleanup EXIT
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$shots" XDG_RUNTIME_DIR="$shots" \
  "$build/tests/ui/qt/tamblet_screenshots" docs

# Weston on a display of its own, with a plain background and no panel, so that the
# window is all that differs from the background; its screenshot interface needs --debug.
# Nested in X it has a keyboard, so the window is drawn active and its fields are typed.
source tests/support/desktop.sh
xvfb_start "$shots"
pids+=("$xvfb")
mkdir -m 700 "$shots/runtime" "$shots/start"
export XDG_RUNTIME_DIR=$shots/runtime
printf '[shell]\nbackground-color=0xff3a6ea5\npanel-position=none\n' >"$shots/weston.ini"
weston --config="$shots/weston.ini" --backend=x11-backend.so --use-pixman --debug \
  --socket=wayland-shots --width=640 --height=400 >"$shots/weston.log" 2>&1 &
pids+=($!)
wait_for test -S "$XDG_RUNTIME_DIR/wayland-shots"
printf 'links.kvz\r\n#\r\n' >"$shots/start/setup.ini"
touch "$shots/log"
# The probe build is the program with a log, which says when the window has the keyboard.
probe=$(realpath "$build/tests/desktop/qt/tamblet_x11_probe")
(cd "$shots/start" && exec env -u DISPLAY WAYLAND_DISPLAY=wayland-shots QT_QPA_PLATFORM=wayland \
  XDG_CONFIG_HOME="$shots" TAMBLET_PROBE_LOG="$shots/log" "$probe" >"$shots/program.log" 2>&1) &
pids+=($!)
wait_for grep -q '^focus Form1.Button1' "$shots/log"
key Tab
type_text /home/user/site/index.html
key Tab Tab
type_text 12
key Tab
type_text page
key Tab
sleep 0.5
(cd "$shots" && WAYLAND_DISPLAY=wayland-shots weston-screenshooter)
"$build/tests/desktop/qt/tamblet_crop_screenshot" "$shots"/wayland-screenshot-*.png docs/wayland-main-window.png
