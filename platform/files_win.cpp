// The file layer over Win32. The system itself gives the sharing rule: every open
// shares reading only (FILE_SHARE_READ for a reader, no sharing at all for a writer),
// so a second open the rule refuses fails with ERROR_SHARING_VIOLATION (32) before any
// byte of the file changes, against other processes too. Codes are GetLastError's
// values as they come; they are the codes the program's messages were written for.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/syscalls_win.h"
#include "platform/wide_text_win.h"

namespace platform {
namespace {

// Files open through the layer, for OpenFileCount.
std::atomic<std::size_t> openCount{0};

[[noreturn]] void RaiseLastError() { throw InOutError(static_cast<int>(::GetLastError())); }

// Handles are kept in the int of files.h: Windows handles carry 32 significant bits,
// and sign-extending them back gives the same handle.
int Stored(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }
HANDLE Handle(int stored) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(stored)); }

// The most one ReadFile or WriteFile is asked to move.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

}  // namespace

OsFile::~OsFile() { CloseQuietly(); }

void OsFile::Open(const std::string& name, Access access) {
  CloseQuietly();
  writing_ = access != Access::Read;
  if (name.empty()) {
    fd_ = -1;
    open_ = true;
    return;
  }
  if (name.find('\0') != std::string::npos) throw InOutError(codes::kInvalidFilename);
  // The bytes are in the ANSI code page, as the program's stored names and settings are.
  std::wstring wide = ToWide(CP_ACP, name);

  // Create-or-truncate opens without truncating: the name may turn out to be a device,
  // which is refused, and its bytes must not change then.
  DWORD rights = writing_ ? GENERIC_WRITE : GENERIC_READ;
  DWORD share = writing_ ? 0 : FILE_SHARE_READ;
  DWORD disposition = access == Access::CreateFresh ? OPEN_ALWAYS : OPEN_EXISTING;
  HANDLE handle = sys::CreateFile(wide.c_str(), rights, share, disposition);
  if (handle == INVALID_HANDLE_VALUE) RaiseLastError();

  DWORD code = NO_ERROR;
  DWORD type = sys::GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
    code = ::GetLastError();
  } else if (type != FILE_TYPE_DISK) {
    // A console, a device or a pipe: not a file the program reads or writes.
    code = ERROR_ACCESS_DENIED;
  } else if (access == Access::CreateFresh && !sys::SetEndOfFile(handle)) {
    code = ::GetLastError();
  } else if (access == Access::Append && !sys::SeekToEnd(handle)) {
    code = ::GetLastError();
  }
  if (code != NO_ERROR) {
    sys::CloseHandle(handle);
    throw InOutError(static_cast<int>(code));
  }
  fd_ = Stored(handle);
  open_ = true;
  ++openCount;
}

std::size_t OsFile::Read(char* buffer, std::size_t size) {
  if (fd_ == -1) throw InOutError(codes::kInvalidHandle);
  DWORD got = 0;
  DWORD asked = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
  if (!sys::ReadFile(Handle(fd_), buffer, asked, &got)) {
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    RaiseLastError();
  }
  return got;
}

void OsFile::Write(const char* data, std::size_t size) {
  if (fd_ == -1) throw InOutError(codes::kInvalidHandle);
  while (size > 0) {
    DWORD put = 0;
    DWORD asked = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
    if (!sys::WriteFile(Handle(fd_), data, asked, &put)) RaiseLastError();
    if (put == 0) throw InOutError(codes::kDiskFull);
    data += put;
    size -= put;
  }
}

void OsFile::Release() noexcept {
  if (fd_ != -1) --openCount;
  open_ = false;
  fd_ = -1;
}

void OsFile::Close() {
  if (!open_) return;
  int stored = fd_;
  Release();
  if (stored != -1 && !sys::CloseHandle(Handle(stored))) RaiseLastError();
}

void OsFile::CloseQuietly() noexcept {
  if (!open_) return;
  int stored = fd_;
  Release();
  if (stored != -1) sys::CloseHandle(Handle(stored));
}

std::size_t OpenFileCount() { return openCount; }

}  // namespace platform
