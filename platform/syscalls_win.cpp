/*
 * Puts a test's fault hook in front of the Win32 file calls. Each wrapper asks the hook once, and
 * a failure it orders goes through the thread's last-error code, so callers handle injected and
 * real failures alike. Reads and writes also let the hook cut their size. The code lasts only
 * until the next call that sets it, so a caller reads it at once.
 */
#include "platform/syscalls_win.h"

namespace platform::sys {
namespace {

// True when the hook fails the call; the code is then in GetLastError.
bool Failed(const Outcome& outcome) {
  if (outcome.kind != Outcome::Kind::Fail) return false;
  ::SetLastError(static_cast<DWORD>(outcome.error));
  return true;
}

// The most bytes a read or write may move: asked, or fewer when the hook shortens it.
DWORD Most(const Outcome& outcome, DWORD asked) {
  // A count at or above asked changes nothing, so the cast below cannot lose bits.
  if (outcome.kind == Outcome::Kind::Short && outcome.count < asked) {
    return static_cast<DWORD>(outcome.count);
  }
  return asked;
}

}  // namespace

HANDLE OpenHandle(const wchar_t* name, DWORD access, DWORD share, DWORD disposition,
                  DWORD attributes) {
  if (Failed(Asked(Call::Open))) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(name, access, share, nullptr, disposition, attributes, nullptr);
}

DWORD GetFileType(HANDLE file) {
  if (Failed(Asked(Call::Fstat))) return FILE_TYPE_UNKNOWN;
  ::SetLastError(NO_ERROR);
  // FILE_TYPE_UNKNOWN can also be a true answer: with the code cleared first, NO_ERROR afterwards
  // tells it from a failure.
  return ::GetFileType(file);
}

BOOL AttributesOf(HANDLE file, DWORD* attributes) {
  if (Failed(Asked(Call::Fstat))) return FALSE;
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(file, &information)) return FALSE;
  *attributes = information.dwFileAttributes;
  return TRUE;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* got) {
  Outcome outcome = Asked(Call::Read);
  *got = 0;
  if (Failed(outcome)) return FALSE;
  DWORD most = Most(outcome, size);
  // A read shortened to 0 bytes succeeds with got at 0, which looks like the end of the file.
  if (most == 0 && size != 0) return TRUE;
  return ::ReadFile(file, buffer, most, got, nullptr);
}

BOOL WriteFile(HANDLE file, const void* data, DWORD size, DWORD* put) {
  Outcome outcome = Asked(Call::Write);
  *put = 0;
  if (Failed(outcome)) return FALSE;
  // With size 100 and a hook count of 40, this succeeds with put at most 40, so callers must
  // compare put with size.
  return ::WriteFile(file, data, Most(outcome, size), put, nullptr);
}

BOOL SetEndOfFile(HANDLE file) {
  if (Failed(Asked(Call::Ftruncate))) return FALSE;
  return ::SetEndOfFile(file);
}

BOOL SeekToEnd(HANDLE file) {
  if (Failed(Asked(Call::Seek))) return FALSE;
  LARGE_INTEGER zero{};
  return ::SetFilePointerEx(file, zero, nullptr, FILE_END);
}

BOOL CloseHandle(HANDLE file) {
  Outcome outcome = Asked(Call::Close);
  // Failed is not used here because the real close could overwrite the hook's code, which is
  // therefore set last.
  if (outcome.kind == Outcome::Kind::Fail) {
    // The handle must still be released, as a real failed close releases it.
    ::CloseHandle(file);
    ::SetLastError(static_cast<DWORD>(outcome.error));
    return FALSE;
  }
  return ::CloseHandle(file);
}

BOOL FlushFileBuffers(HANDLE file) {
  if (Failed(Asked(Call::Fsync))) return FALSE;
  return ::FlushFileBuffers(file);
}

BOOL MoveFileOver(const wchar_t* from, const wchar_t* to) {
  if (Failed(Asked(Call::Rename))) return FALSE;
  return ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

BOOL PutInPlaceOf(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup) {
  if (Failed(Asked(Call::Rename))) return FALSE;
  return ::ReplaceFileW(replaced, replacement, backup,
                        REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                        nullptr);
}

BOOL RemoveFile(const wchar_t* name) {
  if (Failed(Asked(Call::Unlink))) return FALSE;
  return ::DeleteFileW(name);
}

BOOL LockPastTheData(HANDLE file) {
  if (Failed(Asked(Call::Lock))) return FALSE;
  OVERLAPPED at{};
  // The halves join to 0x7FFFFFFFFFFFFFFF. The lock ends with the handle, as nothing here unlocks
  // it.
  at.Offset = 0xFFFFFFFF;
  at.OffsetHigh = 0x7FFFFFFF;
  return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

}  // namespace platform::sys
