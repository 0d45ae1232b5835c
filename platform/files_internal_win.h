// What the Win32 files of the file layer share (files_win.cpp, page_lock_win.cpp). Not for
// use outside the layer.
#pragma once

#include <windows.h>

#include <string>

#include "platform/files_internal.h"

namespace platform {

// The name as the system's wide calls take it. Every name the layer opens, makes,
// moves or removes passes here: one holding a zero byte is refused with 3, one with a
// colon that is not a drive's with the system's code for a name it cannot take (123).
// The bytes are in the ANSI code page, as the program's stored names and settings are.
// Throws InOutError with the name.
std::wstring WideName(const std::string& name);

// Raises the failure of a call on the file name as InOutError with the system's code: the
// program's messages were written for these very numbers, so the code and the system's
// number are one. RaiseLastError (files_internal.h) raises GetLastError's.
[[noreturn]] void Raise(DWORD code, const std::string& name);

// NO_ERROR when handle is a file on a disk; ERROR_ACCESS_DENIED for a console, a device
// or a pipe, which the program neither reads nor writes; the system's code when it cannot
// tell.
DWORD DiskFileCode(HANDLE handle);

}  // namespace platform
