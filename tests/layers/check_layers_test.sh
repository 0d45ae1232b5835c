#!/usr/bin/env bash
# The layer check on small trees of its own: one with an include of every kind the layers
# forbid, which must fail and name exactly those lines; one with only allowed includes,
# which must pass; and one where every layer includes a file of every layer, which must
# name exactly the includes the layers' table below does not allow.
# Usage: check_layers_test.sh PATH_TO_CHECK_LAYERS_SH
set -u
check=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  printf 'FAIL %s\n' "$1"
  failures=$((failures + 1))
}
# put FILE LINES...: writes one include a line.
put() {
  local file=$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" > "$file"
}

bad=$dir/bad
put "$bad/platform/files.h" '#pragma once' '#include "platform/errors.h"' '#include "ui/form.h"'
put "$bad/platform/errors.h" '#pragma once' '#include "settings/settings_file.h"'
put "$bad/settings/settings_file.h" '#include "platform/text_file.h"' '#include "engine/run.h"'
put "$bad/engine/run.cpp" '#include "engine/run.h"' '#include "ui/form.h"' \
    '#include <string>' '#include <QString>' '#include "../app/kvz.h"'
put "$bad/ui/form.h" '#include "ui/qt/widgets.h"' '#include "platform/files.h"' \
    '#include "ui/common/tab_order.h"' '#include "engine/run.h"'
put "$bad/ui/common/application.cpp" '#include "ui/application.h"' \
    '#include "ui/qt/widgets.h"' '#include "../win32/win32.h"' '#include <QWidget>' \
    '#include "app/kvz.h"'
put "$bad/ui/common/form_win.cpp" '#include <windows.h>'
put "$bad/ui/qt/form_qt.cpp" '#include <QWidget>' '#include "ui/win32/form_win.h"' \
    '#include "ui/qt/extra/helper.h"'
put "$bad/ui/qt/extra/helper.cpp" '#include "ui/qt/widgets.h"' '#include <QWidget>'
put "$bad/app/kvz.cpp" '#include "ui/form.h"' '  #  include "ui/qt/x.h"' \
    '#include "tests/support/test_support.h"' '#include "ui/common/tab_order.h"'
put "$bad/bench/replicate.cpp" '#include "engine/run.h"' '#include <QtCore>'
put "$bad/platform/text_file.cpp" '#include "platform/text_file.h"' '#include <windows.h>'
put "$bad/platform/page_lock.h" '#include "platform/testing.h"' '#include "testing.h"'
put "$bad/engine/replay.cpp" '#include "platform/testing.h"'
put "$bad/ui/win32/run_aside.cpp" '#include "ui/common/testing.h"' \
    '#include "../qt/testing.h"' '#include "ui/win32/testing.h"'
put "$bad/app/setup.cpp" '#include <commctrl.h>'
put "$bad/cli/tamblet_run.cpp" '#include "engine/run.h"' '#include "ui/application.h"' \
    '#include "app/kvz.h"' '#include <QCoreApplication>' '#include <windows.h>'
expected=$(LC_ALL=C sort <<'LINES'
platform/files.h:3: include "ui/form.h" goes against the layers
platform/errors.h:2: include "settings/settings_file.h" goes against the layers
settings/settings_file.h:2: include "engine/run.h" goes against the layers
engine/run.cpp:2: include "ui/form.h" goes against the layers
engine/run.cpp:4: include <QString> goes against the layers (Qt only under ui/qt)
engine/run.cpp:5: include "../app/kvz.h" goes against the layers
ui/form.h:1: include "ui/qt/widgets.h" goes against the layers
ui/form.h:3: include "ui/common/tab_order.h" goes against the layers
ui/form.h:4: include "engine/run.h" goes against the layers
ui/common/application.cpp:2: include "ui/qt/widgets.h" goes against the layers
ui/common/application.cpp:3: include "../win32/win32.h" goes against the layers
ui/common/application.cpp:4: include <QWidget> goes against the layers (Qt only under ui/qt)
ui/common/application.cpp:5: include "app/kvz.h" goes against the layers
ui/common/form_win.cpp:1: include <windows.h> goes against the layers (Windows only in the Win32 files)
ui/qt/form_qt.cpp:2: include "ui/win32/form_win.h" goes against the layers
ui/qt/form_qt.cpp:3: include "ui/qt/extra/helper.h" goes against the layers
ui/qt/extra/helper.cpp:1: in no layer (ui/qt/extra/ is not one of the layers)
ui/qt/extra/helper.cpp:2: include <QWidget> goes against the layers (Qt only under ui/qt)
app/kvz.cpp:2: include "ui/qt/x.h" goes against the layers
app/kvz.cpp:3: include "tests/support/test_support.h" goes against the layers
app/kvz.cpp:4: include "ui/common/tab_order.h" goes against the layers
bench/replicate.cpp:2: include <QtCore> goes against the layers (Qt only under ui/qt)
platform/text_file.cpp:2: include <windows.h> goes against the layers (Windows only in the Win32 files)
platform/page_lock.h:1: include "platform/testing.h" is for tests (and the .cpp files beside it)
platform/page_lock.h:2: include "testing.h" is for tests (and the .cpp files beside it)
engine/replay.cpp:1: include "platform/testing.h" is for tests (and the .cpp files beside it)
ui/win32/run_aside.cpp:1: include "ui/common/testing.h" is for tests (and the .cpp files beside it)
ui/win32/run_aside.cpp:2: include "../qt/testing.h" goes against the layers
app/setup.cpp:1: include <commctrl.h> goes against the layers (Windows only in the Win32 files)
cli/tamblet_run.cpp:2: include "ui/application.h" goes against the layers
cli/tamblet_run.cpp:3: include "app/kvz.h" goes against the layers
cli/tamblet_run.cpp:4: include <QCoreApplication> goes against the layers (Qt only under ui/qt)
cli/tamblet_run.cpp:5: include <windows.h> goes against the layers (Windows only in the Win32 files)
LINES
)
out=$(bash "$check" "$bad"); rc=$?
[ "$rc" -eq 1 ] || fail "bad tree: status $rc, expected 1"
actual=$(printf '%s\n' "$out" | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  fail "bad tree: the lines named differ"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | sed 's/^/  /'
fi

good=$dir/good
put "$good/platform/files.h" '#include "platform/errors.h"' '#include <string>'
put "$good/platform/errors.h" '#pragma once'
put "$good/settings/settings_file.cpp" '#include "settings/settings_file.h"' \
    '#include "platform/text_file.h"'
put "$good/engine/run.cpp" '#include "engine/run.h"' '#include "settings/settings_file.h"' \
    '#include "platform/files.h"' '#include "run_values.h"'
put "$good/ui/form.h" '#include "ui/controls.h"' '#include "platform/files.h"'
put "$good/ui/common/form.cpp" '#include "ui/form.h"' \
    '#include "ui/common/tab_order.h"' '#include "tab_order.h"' \
    '#include "platform/errors.h"' '#include <vector>'
put "$good/ui/qt/form_qt.cpp" '#include "ui/qt/widgets.h"' \
    '#include "ui/form.h"' '#include "platform/errors.h"' '#include <QWidget>' \
    '#include <QtCore>' '#include "../common/tab_order.h"'
put "$good/ui/win32/form_win.cpp" '#include "ui/win32/window.h"' \
    '#include "ui/form.h"' '#include <windows.h>' '#include <commctrl.h>' \
    '#include "ui/common/tab_order.h"' '#include "platform/files.h"'
put "$good/platform/files_win.cpp" '#include <windows.h>' '#include "platform/files.h"'
put "$good/platform/syscalls_win.h" '#include <windows.h>'
put "$good/platform/syscalls_linux.cpp" '#include "platform/testing.h"'
put "$good/ui/qt/frame_extents.cpp" '#include "testing.h"' \
    '#include "ui/qt/testing.h"'
put "$good/tests/platform/files_test.cpp" '#include "platform/testing.h"' \
    '#include "ui/common/testing.h"'
put "$good/bench/append_loop_win.cpp" '#include <windows.h>'
put "$good/cli/terminal_win.cpp" '#include <windows.h>' '#include "cli/terminal.h"'
put "$good/app/kvz.cpp" '#include "app/kvz.h"' '#include "engine/run.h"' \
    '#include "settings/settings_file.h"' '#include "ui/form.h"' \
    '#include "platform/errors.h"' '#include "app/tamblet.xpm"'
put "$good/bench/replicate.cpp" '#include "engine/run.h"'
put "$good/cli/tamblet_run.cpp" '#include "engine/run.h"' '#include "settings/settings_file.h"' \
    '#include "platform/errors.h"' '#include "cli/options.h"' '#include <getopt.h>'
put "$good/tests/ui/qt/gui_support.cpp" '#include <QTest>' '#include "ui/qt/widgets.h"'
out=$(bash "$check" "$good" 2>&1); rc=$?
[ "$rc" -eq 0 ] || fail "good tree: status $rc, expected 0: $out"

# Every layer including a file of every layer: the check names exactly the includes that
# the picture's arrows, followed down, do not lead to.
declare -A may=(
  [platform]="platform"
  [settings]="settings platform"
  [engine]="engine settings platform"
  [cli]="cli engine settings platform"
  [ui]="ui platform"
  [ui/common]="ui/common ui platform"
  [ui/qt]="ui/qt ui/common ui platform"
  [ui/win32]="ui/win32 ui/common ui platform"
  [app]="app engine settings platform ui"
)
layers=$(printf '%s\n' "${!may[@]}" | LC_ALL=C sort)
matrix=$dir/matrix
expected=
for from in $layers; do
  lines=()
  for to in $layers; do
    lines+=("#include \"$to/part.h\"")
    case " ${may[$from]} " in
      *" $to "*) ;;
      *) expected+="$from/all.cpp:${#lines[@]}: include \"$to/part.h\" goes against the layers"$'\n' ;;
    esac
  done
  put "$matrix/$from/all.cpp" "${lines[@]}"
done
out=$(bash "$check" "$matrix"); rc=$?
[ "$rc" -eq 1 ] || fail "every layer to every layer: status $rc, expected 1"
if [ "$(printf '%s\n' "$out" | LC_ALL=C sort)" != "$(printf '%s' "$expected" | LC_ALL=C sort)" ]; then
  fail "every layer to every layer: the lines named differ"
  diff <(printf '%s' "$expected" | LC_ALL=C sort) <(printf '%s\n' "$out" | LC_ALL=C sort) |
    sed 's/^/  /'
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "check_layers: all checks passed"
