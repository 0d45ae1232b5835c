#!/usr/bin/env bash
# Makes docs/*.png from the real windows, under Qt's offscreen platform (no display
# needed). Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target tamblet_screenshots -j "$(nproc 2>/dev/null || echo 2)"
mkdir -p docs
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$config" \
  "$build/tests/gui/tamblet_screenshots" docs
