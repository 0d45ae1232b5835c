// The one seam through which the file layer makes every system call on Windows. Each
// wrapper behaves as the Win32 call it names (on failure it returns as that call does
// and leaves the code in GetLastError) and first asks the fault hook
// (platform/fault_hook.h), so that a test can make any call fail with a chosen code, or
// a read or write move fewer bytes than asked. Windows has no interrupted calls, so
// nothing is retried.
//
// The calls, by the hook's names: Open CreateFileW, Fstat GetFileType and
// GetFileInformationByHandle, Read ReadFile, Write WriteFile, Ftruncate SetEndOfFile, Seek
// SetFilePointerEx, Close CloseHandle, Fsync FlushFileBuffers, Rename MoveFileExW and
// ReplaceFileW, Unlink DeleteFileW, Lock LockFileEx.
//
// The wrappers are named for what they do, not after the Win32 calls, whose names
// windows.h turns into macros (CreateFile is CreateFileA or CreateFileW): a wrapper
// called CreateFile would quietly be compiled as sys::CreateFileA.
#pragma once

#include <windows.h>

#include "platform/fault_hook.h"

namespace platform::sys {

// CreateFileW with no security attributes and no template; attributes: those a new file
// is made with.
HANDLE OpenHandle(const wchar_t* name, DWORD access, DWORD share, DWORD disposition,
                  DWORD attributes = FILE_ATTRIBUTE_NORMAL);
// FILE_TYPE_UNKNOWN with the code in GetLastError on failure.
DWORD GetFileType(HANDLE file);
// The file's attributes (FILE_ATTRIBUTE_HIDDEN, ...) into attributes.
BOOL AttributesOf(HANDLE file, DWORD* attributes);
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
// Puts replacement in the place of the existing replaced (ReplaceFileW), which gives it
// replaced's access rights, owner, attributes, creation time and other streams; an ACL
// or attribute that cannot be carried over does not stop it. The old file is moved to
// backup: it is there once the call succeeds, and after ERROR_UNABLE_TO_MOVE_REPLACEMENT_2
// (the new file could not take the name). Not written through: the caller flushes
// replacement first.
BOOL PutInPlaceOf(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup);
// DeleteFileW.
BOOL RemoveFile(const wchar_t* name);
// LockFileEx, exclusive and without waiting, of the one byte at 2^63 - 1: past any byte a
// file can hold, so that no read or write of the file falls in it. Fails with
// ERROR_LOCK_VIOLATION when another handle holds it.
BOOL LockPastTheData(HANDLE file);

}  // namespace platform::sys
