#!/usr/bin/env bash
# Checks that includes follow the layers: each layer includes only itself and the layers
# its arrows lead to, only tests include a layer's testing.h, only ui/qt/ names Qt and
# only the Win32 files name Windows.
# Usage: check_layers.sh [REPO_ROOT]   (default: the repository this script is in)
#
# A layer is the files directly in one folder: platform/, settings/, engine/, cli/, app/,
# ui/ (the form API's headers), ui/common/, ui/qt/ and ui/win32/. Its arrows, the
# maintainer's guide's picture, lead to the layers it may include directly:
#   app/        engine/, ui/
#   cli/        engine/
#   engine/     settings/
#   settings/   platform/
#   ui/qt/      ui/common/
#   ui/win32/   ui/common/
#   ui/common/  ui/
#   ui/         platform/
#   platform/   none
# Rule 1, over the .h and .cpp files of those folders: an #include "..." names a file of
# the including file's own layer or of one its arrows lead to, directly or further down.
# Names are taken from the repository root, but a bare file name and one that starts
# with "./" or "../", which are taken from the including file's folder. A source in a
# folder below these that is no layer is named too: its includes would go unchecked.
# Rule 2, over the same files: a layer's testing.h, which declares what only tests reach
# (the hooks and counts they put in the system's place), is included only by the .cpp
# files of that layer, which implement it; tests, outside these folders, include it.
# Rule 3, over those folders and bench/: no Qt header (#include <Q...>) outside ui/qt/.
# Rule 4, over the same files: the Windows headers (<windows.h>, <commctrl.h>, ...)
# only in ui/win32/ and in the Win32 files of platform/, cli/ and bench/ (named *_win.cpp
# or *_win.h).
# bench/'s own #include "..." are not checked: a benchmark may reach any layer it
# measures.
# Prints file:line: for every include that breaks a rule and exits 1; exits 0 when none.
set -euo pipefail

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

files=()
for dir in platform ui settings engine cli app bench; do
  [ -d "$dir" ] || continue
  while IFS= read -r file; do
    files+=("$file")
  done < <(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)
done
if [ ${#files[@]} -eq 0 ]; then
  echo "check_layers: no sources under $root" >&2
  exit 2
fi

awk '
  function folder(path,    dir) {
    dir = path
    sub(/\/[^\/]*$/, "", dir)
    return dir
  }
  # The layer of a file: the folder it is directly in, when that folder is a layer.
  function layer(path,    dir) {
    dir = folder(path)
    return (dir in arrows) ? dir : ""
  }
  # The layers that from leads to, directly or further down, each between spaces.
  function reach(from,    parts, n, i, out) {
    n = split(arrows[from], parts, " ")
    out = ""
    for (i = 1; i <= n; i++) out = out parts[i] " " reach(parts[i])
    return out
  }
  # The name as it stands from the repository root, with "." and ".." taken out.
  function fromRoot(file, name,    dir, parts, n, i, out, depth, stack) {
    if (name !~ /\// || name ~ /^\.\.?\//) {
      dir = file
      sub(/\/[^\/]*$/, "", dir)
      name = dir "/" name
    }
    n = split(name, parts, "/")
    depth = 0
    for (i = 1; i <= n; i++) {
      if (parts[i] == "." || parts[i] == "") continue
      if (parts[i] == "..") { if (depth > 0) depth--; continue }
      stack[++depth] = parts[i]
    }
    out = ""
    for (i = 1; i <= depth; i++) out = out (i > 1 ? "/" : "") stack[i]
    return out
  }
  BEGIN {
    arrows["app"] = "engine ui"
    arrows["cli"] = "engine"
    arrows["engine"] = "settings"
    arrows["settings"] = "platform"
    arrows["ui/qt"] = "ui/common"
    arrows["ui/win32"] = "ui/common"
    arrows["ui/common"] = "ui"
    arrows["ui"] = "platform"
    arrows["platform"] = ""
    for (from in arrows) allowed[from] = " " from " " reach(from)
    bad = 0
  }
  FNR == 1 && FILENAME !~ /^bench\// && layer(FILENAME) == "" {
    printf "%s:1: in no layer (%s/ is not one of the layers)\n", FILENAME, folder(FILENAME)
    bad = 1
  }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
    from = layer(FILENAME)
    if (from == "") next
    name = $0
    sub(/^[^"]*"/, "", name)
    sub(/".*/, "", name)
    target = fromRoot(FILENAME, name)
    to = layer(target)
    if (index(allowed[from], " " to " ") == 0) {
      printf "%s:%d: include \"%s\" goes against the layers\n", FILENAME, FNR, name
      bad = 1
    } else if (target ~ /(^|\/)testing\.h$/ &&
               (FILENAME !~ /\.cpp$/ || folder(FILENAME) != folder(target))) {
      printf "%s:%d: include \"%s\" is for tests (and the .cpp files beside it)\n",
             FILENAME, FNR, name
      bad = 1
    }
    next
  }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q/ {
    if (layer(FILENAME) == "ui/qt") next
    name = $0
    sub(/^[^<]*</, "", name)
    sub(/>.*/, "", name)
    printf "%s:%d: include <%s> goes against the layers (Qt only under ui/qt)\n",
           FILENAME, FNR, name
    bad = 1
  }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*<(windows|winbase|winuser|wingdi|commctrl|commdlg|shellapi|shlobj|objbase)\.h>/ {
    if (layer(FILENAME) == "ui/win32") next
    if (folder(FILENAME) ~ /^(platform|cli|bench)$/ && FILENAME ~ /_win\.(cpp|h)$/) next
    name = $0
    sub(/^[^<]*</, "", name)
    sub(/>.*/, "", name)
    printf "%s:%d: include <%s> goes against the layers (Windows only in the Win32 files)\n",
           FILENAME, FNR, name
    bad = 1
  }
  END { exit bad }
' "${files[@]}"
