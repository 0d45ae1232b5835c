#!/usr/bin/env bash
# Checks that includes follow the layers: each folder includes only itself and the
# layers below it, only tests include a folder's testing.h, and only ui/qt
# names Qt.
# Usage: check_layers.sh [REPO_ROOT]   (default: the repository this script is in)
#
# Rule 1, over the .h and .cpp files of platform/, settings/, engine/, cli/ and app/: an
# #include "..." may name only
#   platform/ (its own files)   platform/
#   settings/                   settings/, platform/
#   engine/                     engine/, settings/, platform/
#   cli/                        cli/, engine/, settings/, platform/
#   ui/                ui/, platform/
#   ui/common/         ui/common/, ui/, platform/
#   ui/qt/, win32/     itself, ui/common/, ui/, platform/
#   app/                        app/, engine/, settings/, platform/, ui/
# where platform/ means the files directly in it, not ui, and ui/ the
# form API's headers, not the folders below it. Names are taken from the repository
# root, but a bare file name and one that starts with "./" or "../", which are taken
# from the including file's folder.
# Rule 2, over the same files: a folder's testing.h, which declares what only tests reach
# (the hooks and counts they put in the system's place), is included only by the .cpp
# files of that folder, which implement it; tests, outside these folders, include it.
# Rule 3, over those folders and bench/: no Qt header (#include <Q...>) outside
# ui/qt/.
# Rule 4, over the same files: the Windows headers (<windows.h>, <commctrl.h>, ...)
# only in the Win32 files of platform/, cli/ and bench/ (named *_win.cpp or *_win.h) and
# in ui/win32/.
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
  function layer(path) {
    if (path ~ /^ui\/qt\//) return "ui/qt"
    if (path ~ /^ui\/win32\//) return "ui/win32"
    if (path ~ /^ui\/common\//) return "ui/common"
    if (path ~ /^ui\//) return "ui"
    if (path ~ /^platform\//) return "platform"
    if (path ~ /^(settings|engine|cli|app|bench)\//) return substr(path, 1, index(path, "/") - 1)
    return "outside the layers"
  }
  function folder(path,    dir) {
    dir = path
    sub(/\/[^\/]*$/, "", dir)
    return dir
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
    allowed["platform"] = " platform "
    allowed["settings"] = " settings platform "
    allowed["engine"] = " engine settings platform "
    allowed["cli"] = " cli engine settings platform "
    allowed["ui"] = " ui platform "
    allowed["ui/common"] = " ui/common ui platform "
    allowed["ui/qt"] = " ui/qt ui/common ui platform "
    allowed["ui/win32"] = " ui/win32 ui/common ui platform "
    allowed["app"] = " app engine settings platform ui "
    bad = 0
  }
  /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
    from = layer(FILENAME)
    if (!(from in allowed)) next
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
    if ((layer(FILENAME) == "platform" || layer(FILENAME) == "cli" ||
         layer(FILENAME) == "bench") &&
        FILENAME ~ /_win\.(cpp|h)$/) next
    name = $0
    sub(/^[^<]*</, "", name)
    sub(/>.*/, "", name)
    printf "%s:%d: include <%s> goes against the layers (Windows only in the Win32 files)\n",
           FILENAME, FNR, name
    bad = 1
  }
  END { exit bad }
' "${files[@]}"
