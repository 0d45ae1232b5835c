#!/usr/bin/env bash
# The Windows release under Wine, as a user and an administrator meet it: each case
# takes a Wine prefix of its own (a copy of one fresh prefix, made once), under
# BUILD/release-test/, and looks at what they would see: the files in the install
# folder, the shortcuts, the entry in Apps & features, the program's windows (on a
# display of its own with openbox, driven by xdotool) and the exit status.
# Usage: windows_release_test.sh BUILD_WINDOWS_FOLDER [CASE...]  (all cases when none is
# named; the release must be built: make windows-release)
set -uo pipefail
source "$(dirname "$0")/../support/wine_layout.sh"
build=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
zipfile=$(ls "$build"/dist/tamblet-*-win64.zip)
setup=${zipfile%.zip}-setup.exe
release_name=$(basename "$zipfile" -win64.zip)  # tamblet-<version>
version=${release_name#tamblet-}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
unset DISPLAY

key_pause=0.2
wait_tries=200
source "$root/tests/support/desktop.sh"

tests=$build/release-test
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tamblet'
main_title="Tamblet Ver 2.0 for Windows"
# The files of the release, for comparing: the zip unpacked once.
reference=$tests/reference
rm -rf "$reference" && mkdir -p "$reference" && unzip -q "$zipfile" -d "$reference"
files=(tamblet.exe tamblet-run.exe LICENSE.txt README.txt)

# --- helpers ------------------------------------------------------------------------

# Starts a case: a copy of the fresh prefix in $tests/CASE/prefix, a home folder of its
# own (Wine puts the desktop there), a Wine server kept running.
case_dir=""
prefix_start() {
  case_dir=$tests/$1
  rm -rf "$case_dir" && mkdir -p "$case_dir/home"
  if [ ! -f "$tests/template/system.reg" ]; then
    rm -rf "$tests/template"
    WINEPREFIX=$tests/template HOME=$tests/template-home "$wine" wineboot -i \
      >"$tests/template.log" 2>&1 </dev/null
    WINEPREFIX=$tests/template wineserver -w
  fi
  cp -a "$tests/template" "$case_dir/prefix"
  export WINEPREFIX=$case_dir/prefix HOME=$case_dir/home
  wineserver -p30 >/dev/null 2>&1 </dev/null
  user_dir=$(ls -d "$WINEPREFIX"/drive_c/users/* | grep -v /Public)
  local user
  user=$(basename "$user_dir")
  default_folder="C:\\users\\$user\\AppData\\Local\\Programs\\Tamblet"
  start_menu_lnk="C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tamblet.lnk"
  start_menu=$(unixpath "$start_menu_lnk")
  desktop=$user_dir/Desktop/Tamblet.lnk
}

prefix_stop() {
  wineserver -k >/dev/null 2>&1 </dev/null
  rm -rf "$case_dir"
}

# Runs a Windows program with its output in files (a pipe would wait for Wine's
# services), in the current folder; gives its exit status.
win() { "$wine" "$@" >"$case_dir/out.log" 2>"$case_dir/err.log" </dev/null; }
# The installer with ARGS. `/D=` must come last and unquoted, but Wine quotes an argument
# that holds a space. So cmd is given the installer's name as one argument, which Wine
# quotes when the build folder's name holds a space (cmd keeps two quotes around a
# program's name), and ARGS split at their blanks, which Wine joins again with one blank
# each, unquoted.
install() {
  local words
  read -r -a words <<<"$*"
  win cmd /c "$(winpath "$setup")" "${words[@]}"
}
# The installer started with the command line LINE after its name, as typed at a prompt
# (from a batch file, which cmd runs to the end and gives the installer's status).
install_as_typed() {
  printf '@"%s" %s\r\n@exit %%ERRORLEVEL%%\r\n' "$(winpath "$setup")" "$1" >"$case_dir/install.bat"
  (cd "$case_dir" && win cmd /c install.bat)
}
winpath() { echo "Z:${1//\//\\}"; }
unixpath() {
  local path=${1#C:\\}
  echo "$WINEPREFIX/drive_c/${path//\\//}"
}

expect_status() {  # expect_status WANT GOT WHAT
  [ "$2" -eq "$1" ] || fail "$3 exited with $2, expected $1"
}

# The entry in Apps & features as NAME=value lines (dwords as dword:8 hex digits).
entry() {
  win reg export "$key" 'C:\entry.reg' /y || return 1
  iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/entry.reg" | tr -d '\r' |
    sed -n 's/^"\([^"]*\)"="\(.*\)"$/\1=\2/p; s/^"\([^"]*\)"=\(dword:.*\)$/\1=\2/p' |
    sed 's/\\"/"/g; s/\\\\/\\/g' | sort
}

# expect_installed FOLDER: the programs and texts of the release, the uninstaller, the
# Start menu shortcut to tamblet.exe working in FOLDER, and the entry, all as listed.
expect_installed() {
  local folder=$1 dir kb=0 file want got
  dir=$(unixpath "$folder")
  for file in "${files[@]}"; do
    cmp -s "$reference/$release_name/$file" "$dir/$file" || fail "$file not installed as released"
    kb=$((kb + ($(stat -c %s "$dir/$file") + 1023) / 1024))
  done
  [ -f "$dir/uninstall.exe" ] || fail "no uninstall.exe"
  expect_shortcut "$start_menu" "$folder"
  want=$(printf '%s\n' \
    "DisplayIcon=$folder\\tamblet.exe" \
    "DisplayName=Tamblet" \
    "DisplayVersion=$version" \
    "EstimatedSize=dword:$(printf %08x "$kb")" \
    "InstallLocation=$folder" \
    "NoModify=dword:00000001" \
    "NoRepair=dword:00000001" \
    "Publisher=Rorode" \
    "QuietUninstallString=\"$folder\\uninstall.exe\" /S" \
    "UninstallString=\"$folder\\uninstall.exe\"" | sort)
  got=$(entry)
  [ "$got" = "$want" ] || fail "the entry is"$'\n'"$got"$'\n'"expected"$'\n'"$want"
}

# expect_shortcut LNK FOLDER: LNK starts FOLDER\tamblet.exe with FOLDER as working folder.
expect_shortcut() {
  local got
  [ -f "$1" ] || { fail "no shortcut $1"; return; }
  got=$(perl "$root/tests/release/lnk_fields.pl" "$1" | paste -sd'|')
  [ "$got" = "$2\\tamblet.exe|$2" ] || fail "$(basename "$1") target|folder is $got"
}

# expect_only FOLDER NAME...: the folder holds exactly these files (none: it is gone).
expect_only() {
  local dir want got
  dir=$(unixpath "$1")
  shift
  want=$(printf '%s\n' "$@" | sort)
  if [ $# -eq 0 ]; then
    [ ! -e "$dir" ] || fail "$1 left with: $(ls -A "$dir" | paste -sd' ')"
    return
  fi
  got=$(ls -A "$dir" | sort)
  [ "$got" = "$want" ] || fail "$1 holds $(echo "$got" | paste -sd' '), expected $*"
}

expect_no_entry() {
  ! entry >/dev/null || fail "the entry in Apps & features is still there"
}

# The silent uninstall of FOLDER, as Apps & features starts it. The uninstaller runs
# from a copy of itself in the temporary folder (~nsuN.tmp\Un.exe), so that it can
# remove itself, and its caller is back at once: this waits for the copy to end.
uninstall() {
  win "$1\\uninstall.exe" /S || return
  wait_for sh -c '! pgrep -f "nsu.*Un[.]exe"'
}

# start_program FOLDER ARGS...: starts Wine with ARGS (a program, or `start` and a
# shortcut, which then gives the working folder) on the case's desktop in FOLDER, a
# Unix path, with the variables of program_env ("NAME=value ...") if set.
start_program() {
  (cd "$1" && exec env ${program_env:-} "$wine" "${@:2}" >"$case_dir/program.log" 2>&1 </dev/null) &
  program=$!
}

# Starts a desktop for the case (arguments as desktop_start's) with a new Wine server:
# Wine's desktop process, once started without a display, would keep every later window
# off the screen.
desktop_begin() {
  wineserver -k >/dev/null 2>&1 </dev/null
  desktop_start "$@"
  wineserver -p30 >/dev/null 2>&1 </dev/null
}

# Ends the case's desktop and every program of its prefix (`start` leaves the program
# running on its own).
desktop_end() {
  desktop_stop
  wineserver -k >/dev/null 2>&1 </dev/null
  wineserver -p30 >/dev/null 2>&1 </dev/null
}

# The settings window from the keys, the end character typed over, and saved.
save_end_char() {
  key alt+Cyrillic_o Cyrillic_en
  expect_active "Настройка"
  key Tab
  type_text '$'
  key Tab space
}

# expect_bytes FILE BYTES: FILE holds BYTES (printf's escapes) exactly.
expect_bytes() {
  wait_for test -f "$1" || { fail "$1 was not written"; return; }
  cmp -s "$1" <(printf '%b' "$2") || fail "$(basename "$1") holds $(od -An -c <"$1")"
}

# --- cases --------------------------------------------------------------------------

# The default folder: the files, the shortcut and the entry; the program started from
# the shortcut reads and saves setup.ini there, tamblet-run.exe installed writes pages;
# the silent uninstall leaves setup.ini alone, and no entry.
case_default_folder() {
  prefix_start default_folder
  install /S
  expect_status 0 $? "the silent install"
  expect_installed "$default_folder"
  [ ! -e "$desktop" ] || fail "a desktop shortcut without asking"
  local dir
  dir=$(unixpath "$default_folder")

  printf 'links.kvz\r\n#' >"$dir/setup.ini"
  mkdir "$case_dir/site"
  printf 'l1\r\nl2\r\n' >"$case_dir/site/page.html"
  printf '<a>\r\n#\r\n<b>\r\n#\r\n' >"$case_dir/site/links.kvz"
  (cd "$case_dir/site" && win "$dir/tamblet-run.exe" --settings-dir "$default_folder" page.html 2 out)
  expect_status 0 $? "tamblet-run.exe"
  expect_bytes "$case_dir/site/out1.html" 'l1\r\n<a>\r\nl2\r\n'
  expect_bytes "$case_dir/site/out2.html" 'l1\r\n<b>\r\nl2\r\n'

  # Started from the shortcut anywhere, the program finds setup.ini (no error box) and
  # saves it in the install folder.
  desktop_begin setxkbmap -layout us,ru
  start_program / start "$start_menu_lnk"
  expect_active "$main_title"
  save_end_char
  expect_bytes "$dir/setup.ini" 'links.kvz\r\n$'
  desktop_end

  uninstall "$default_folder"
  expect_status 0 $? "the silent uninstall"
  expect_only "$default_folder" setup.ini
  expect_bytes "$dir/setup.ini" 'links.kvz\r\n$'
  [ ! -e "$start_menu" ] || fail "the Start menu shortcut is left"
  expect_no_entry
  prefix_stop
}

# A folder chosen with /D=, its name with spaces and Cyrillic letters, and the desktop
# shortcut asked for: both shortcuts work in that folder; without a setup.ini the
# uninstall leaves nothing.
case_folder_with_spaces_and_cyrillic() {
  prefix_start folder_with_spaces_and_cyrillic
  local folder='C:\Мои программы\Размножитель 2'
  install /S /DESKTOP "/D=$folder"
  expect_status 0 $? "the silent install"
  expect_installed "$folder"
  expect_shortcut "$desktop" "$folder"
  uninstall "$folder"
  expect_status 0 $? "the silent uninstall"
  expect_only "$folder"
  [ -d "$(unixpath 'C:\Мои программы')" ] || fail "the folder above went too"
  [ ! -e "$start_menu" ] && [ ! -e "$desktop" ] || fail "a shortcut is left"
  expect_no_entry
  prefix_stop
}

# A folder whose name the code page (1251) cannot spell is taken when its short name is
# spelt, as every folder's is under Wine (without one the installer refuses it with
# status 5): the program started there reads setup.ini (no error box) and saves it there.
# (Wine's shortcut holds the folder's name in 1251 with "e" for "é", so it is not used.)
case_folder_known_by_its_short_name() {
  prefix_start folder_known_by_its_short_name
  local folder='C:\Café Tools' dir
  dir=$(unixpath "$folder")
  install /S "/D=$folder"
  expect_status 0 $? "the silent install"
  expect_only "$folder" "${files[@]}" uninstall.exe
  printf 'links.kvz\r\n#' >"$dir/setup.ini"
  desktop_begin setxkbmap -layout us,ru
  start_program "$dir" "$dir/tamblet.exe"
  expect_active "$main_title"
  save_end_char
  expect_bytes "$dir/setup.ini" 'links.kvz\r\n$'
  desktop_end
  # The uninstaller knows its shortcut by the working folder, which Wine keeps whole.
  uninstall "$folder"
  expect_only "$folder" setup.ini
  [ ! -e "$start_menu" ] || fail "the Start menu shortcut is left"
  expect_no_entry
  prefix_stop
}

# /D= is read unquoted. The whole of it in quotes, as a script writes an argument with
# spaces, is refused with its own status, and the copy installed before stays as it was;
# the folder's name alone in quotes is taken.
case_quoted_folder() {
  prefix_start quoted_folder
  local folder='C:\Tools\Tamblet' whole='C:\Tools\Quoted Whole' value='C:\Tools\Quoted Value' dir
  dir=$(unixpath "$folder")
  install /S "/D=$folder"
  printf 'old program' >"$dir/tamblet.exe"
  install_as_typed "/S \"/D=$whole\""
  expect_status 6 $? "the install with \"/D=$whole\""
  [ ! -e "$(unixpath "$whole")" ] || fail "$whole made"
  expect_bytes "$dir/tamblet.exe" 'old program'
  entry | grep -qxF "InstallLocation=$folder" || fail "the entry moved from $folder"
  install_as_typed "/S /D=\"$value\""
  expect_status 0 $? "the install with /D=\"$value\""
  expect_installed "$value"
  prefix_stop
}

# Over an older installation in a folder of its own: the new programs go to the same
# folder without /D=, and setup.ini and the user's own file stay byte for byte.
case_install_over_keeps_user_files() {
  prefix_start install_over_keeps_user_files
  local folder='C:\Tools\Tamblet' dir
  dir=$(unixpath "$folder")
  install /S "/D=$folder"
  printf 'old program' >"$dir/tamblet.exe"
  win reg add "$key" /v DisplayVersion /d 1.0.0 /f
  printf 'links.kvz\r\n\032\000\377\r' >"$dir/setup.ini"
  printf 'notes\n' >"$dir/notes.txt"
  install /S
  expect_status 0 $? "the install over it"
  expect_installed "$folder"
  expect_bytes "$dir/setup.ini" 'links.kvz\r\n\032\000\377\r'
  expect_bytes "$dir/notes.txt" 'notes\n'
  expect_only "$folder" "${files[@]}" uninstall.exe setup.ini notes.txt
  uninstall "$folder"
  expect_only "$folder" setup.ini notes.txt
  prefix_stop
}

# Two copies in two folders: the older one's uninstaller removes only what points at its
# own folder. Its desktop shortcut goes; the Start menu shortcut and the Apps entry,
# which the newer install made for itself, stay with the newer copy's files.
case_uninstall_of_another_copy_keeps_the_current_ones() {
  prefix_start uninstall_of_another_copy_keeps_the_current_ones
  local old='C:\Tools\Old Tamblet' new='C:\Tools\Tamblet'
  install /S /DESKTOP "/D=$old"
  install /S "/D=$new"
  expect_shortcut "$desktop" "$old"
  uninstall "$old"
  expect_status 0 $? "the uninstall of the older copy"
  expect_only "$old"
  [ ! -e "$desktop" ] || fail "the older copy's desktop shortcut is left"
  expect_installed "$new"
  uninstall "$new"
  expect_only "$new"
  [ ! -e "$start_menu" ] || fail "the Start menu shortcut is left"
  expect_no_entry
  prefix_stop
}

# While the program runs, installing again replaces nothing and fails (a silent
# install cannot ask to retry), and the uninstaller run in place (`_?=`, which gives
# its exit status) removes nothing; once it is closed, both work.
case_program_in_use() {
  prefix_start program_in_use
  local dir
  dir=$(unixpath "$default_folder")
  install /S
  printf 'old' >"$dir/tamblet-run.exe"
  desktop_begin
  start_program "$dir" "$dir/tamblet.exe"
  expect_active "Tamblet "
  install /S
  expect_status 3 $? "the install over a running program"
  expect_bytes "$dir/tamblet-run.exe" 'old'
  win "$dir/uninstall.exe" /S "_?=$default_folder"
  expect_status 3 $? "the uninstall of a running program"
  expect_only "$default_folder" "${files[@]}" uninstall.exe
  entry >/dev/null || fail "the entry went with the program running"
  desktop_end
  install /S
  expect_status 0 $? "the install once the program is closed"
  expect_installed "$default_folder"
  prefix_stop
}

# A folder that cannot be made or written: a failure status, no file, no shortcut, no
# entry.
case_folder_cannot_be_written() {
  prefix_start folder_cannot_be_written
  printf 'a file' >"$WINEPREFIX/drive_c/blocker"
  local folder
  for folder in 'C:\blocker\Tamblet' 'Z:\proc\Tamblet'; do
    install /S "/D=$folder"
    expect_status 4 $? "the install into $folder"
    expect_no_entry
    [ ! -e "$start_menu" ] || fail "a shortcut for $folder"
  done
  expect_bytes "$WINEPREFIX/drive_c/blocker" 'a file'
  [ ! -e /proc/Tamblet ] || fail "/proc/Tamblet made"
  prefix_stop
}

# The pages are in Russian on a Russian system and in English on another (German).
case_pages_follow_the_system_language() {
  prefix_start pages_follow_the_system_language
  local lang title
  for lang in "ru_RU.UTF-8:Установка Tamblet" "de_DE.UTF-8:Tamblet Setup"; do
    title=${lang#*:}
    desktop_begin
    program_env="LANG=${lang%%:*} LC_ALL=${lang%%:*}" start_program / "$setup"
    wait_for xdotool search --name "^$title\$" || fail "no window '$title' with ${lang%%:*}"
    desktop_end
  done
  prefix_stop
}

# The installer and the uninstaller carry the program's icon, every size of it, and a
# version resource with the release's version.
case_icon_and_version_on_installer_and_uninstaller() {
  prefix_start icon_and_version_on_installer_and_uninstaller
  install /S
  local exe want
  want=$(icotool -l "$build/data/icons/tamblet.ico")
  for exe in "$setup" "$(unixpath "$default_folder")/uninstall.exe"; do
    wrestool -x -t14 "$exe" >"$case_dir/icon.ico" 2>/dev/null
    [ "$(icotool -l "$case_dir/icon.ico")" = "$want" ] || fail "$(basename "$exe"): not the icon"
    wrestool -x --raw -t16 "$exe" | strings -el | paste -sd'|' >"$case_dir/version"
    grep -q "ProductName|Tamblet|ProductVersion|$version|" "$case_dir/version" ||
      fail "$(basename "$exe"): version resource $(cat "$case_dir/version")"
  done
  prefix_stop
}

# The installer is a 64-bit program (this Wine starts no other), asks for no
# elevation, is DPI aware, and has the address-space randomisation and no-execute data
# of the programs.
case_installer_runs_as_invoker_in_64_bits() {
  local manifest flags
  file -b "$setup" | grep -q '^PE32+ executable (GUI) x86-64' || fail "the installer is $(file -b "$setup")"
  manifest=$(wrestool -x --raw -t24 "$setup")
  grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest" || fail "manifest: $manifest"
  grep -q '<dpiAware[^>]*>true<' <<<"$manifest" || fail "not DPI aware: $manifest"
  flags=$(x86_64-w64-mingw32-objdump -p "$setup" | sed -n '/^DllCharacteristics/,/^SizeOf/p')
  grep -q DYNAMIC_BASE <<<"$flags" && grep -q NX_COMPAT <<<"$flags" || fail "flags: $flags"
}

# The zip: one folder with the four files, the texts in CR LF; unpacked into a fresh
# folder, the program runs there and writes setup.ini there.
case_portable_zip() {
  prefix_start portable_zip
  local listing file
  listing=$(unzip -Z1 "$zipfile" | paste -sd' ')
  [ "$listing" = "$release_name/ $release_name/tamblet.exe $release_name/tamblet-run.exe $release_name/LICENSE.txt $release_name/README.txt" ] ||
    fail "the zip holds $listing"
  for file in LICENSE.txt README.txt; do
    grep -q $'\r$' "$reference/$release_name/$file" || fail "$file has no CR LF"
    perl -ne 'exit 1 if /(?<!\r)\n/' "$reference/$release_name/$file" || fail "$file has a bare LF"
  done
  mkdir "$case_dir/portable"
  unzip -q "$zipfile" -d "$case_dir/portable"
  local dir=$case_dir/portable/$release_name
  desktop_begin setxkbmap -layout us,ru
  start_program "$dir" "$dir/tamblet.exe"
  expect_active "Tamblet "
  key Return
  expect_active "$main_title"
  save_end_char
  expect_bytes "$dir/setup.ini" '\r\n$'
  desktop_end
  prefix_stop
}

# A second build of the release from the same source, in another folder, gives the
# same zip and the same installer, byte for byte; the sums are theirs.
case_release_is_reproducible() {
  case_dir=$tests/release_is_reproducible
  rm -rf "$case_dir"
  cmake -S "$root" -B "$case_dir/build" --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTAMBLET_FUZZ=OFF >"$case_dir.log" 2>&1 &&
    cmake --build "$case_dir/build" -j "${JOBS:-4}" --target windows_release >>"$case_dir.log" 2>&1 ||
    { fail "the second build failed: see $case_dir.log"; return; }
  cmp "$zipfile" "$case_dir/build/dist/$(basename "$zipfile")" || fail "the zip differs"
  cmp "$setup" "$case_dir/build/dist/$(basename "$setup")" || fail "the installer differs"
  (cd "$build/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
  rm -rf "$case_dir" "$case_dir.log"
}

run_cases "$@"
