#!/usr/bin/env bash
# The Windows executables are self-contained: every DLL they import is one of the
# system's own. Usage: windows_imports_test.sh OBJDUMP EXE...
set -u
objdump=$1
shift
system='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|ole32|msvcrt|ucrtbase|ntdll|uxtheme|imm32|version|ws2_32|api-ms-win-[a-z0-9-]+)\.dll$'
failures=0
for exe in "$@"; do
  while read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system"; then
      echo "FAIL $(basename "$exe") imports $dll, which is not a system DLL"
      failures=$((failures + 1))
    fi
  done < <("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
[ "$failures" -eq 0 ] && echo "imports: only system DLLs"
exit $((failures != 0))
