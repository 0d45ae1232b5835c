// The one seam through which the file layer makes every system call on Windows. Each
// wrapper behaves as the Win32 call it names (on failure it returns as that call does
// and leaves the code in GetLastError) and first asks the fault hook
// (platform/fault_hook.h), so that a test can make any call fail with a chosen code, or
// a read or write move fewer bytes than asked. Windows has no interrupted calls, so
// nothing is retried.
//
// The calls, by the hook's names: Open CreateFileW, Fstat GetFileType, Read ReadFile, Write
// WriteFile, Ftruncate SetEndOfFile, Seek SetFilePointerEx, Close CloseHandle, Fsync
// FlushFileBuffers, Rename MoveFileExW, Unlink DeleteFileW.
#pragma once

#include <windows.h>

#include "platform/fault_hook.h"

namespace platform::sys {

HANDLE CreateFile(const wchar_t* name, DWORD access, DWORD share, DWORD disposition);
// FILE_TYPE_UNKNOWN with the code in GetLastError on failure.
DWORD GetFileType(HANDLE file);
BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* got);
BOOL WriteFile(HANDLE file, const void* data, DWORD size, DWORD* put);
BOOL SetEndOfFile(HANDLE file);
BOOL SeekToEnd(HANDLE file);
// The handle is gone after the call whatever the result.
BOOL CloseHandle(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
// Moves from over to, replacing an existing to, and returns only once the move is on the
// disk (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
BOOL MoveFileOver(const wchar_t* from, const wchar_t* to);
BOOL DeleteFile(const wchar_t* name);

}  // namespace platform::sys
