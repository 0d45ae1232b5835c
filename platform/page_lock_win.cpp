#include <windows.h>

#include "platform/errors.h"
#include "platform/files_shared_win.h"
#include "platform/page_lock.h"
#include "platform/syscalls_win.h"

namespace platform {
namespace {

[[noreturn]] void Raise(DWORD code, const std::string& name) {
  throw InOutError(static_cast<int>(code), name, static_cast<int>(code));
}

}  // namespace

PageLock::~PageLock() { ReleaseQuietly(); }

void PageLock::Take(const std::string& name) {
  ReleaseQuietly();
  if (name.empty()) throw InOutError(codes::kInvalidFilename, name);
  const std::wstring wide = WideName(name);
  // Read access shares with the run's own opens of the page, which write and share
  // reading: its handle reads, and lets others write. It reads nothing.
  HANDLE handle =
      sys::OpenHandle(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) Raise(::GetLastError(), name);
  // A console, a device or a pipe is refused as the page's create refuses it.
  DWORD code = DiskFileCode(handle);
  if (code == NO_ERROR && !sys::LockPastTheData(handle)) code = ::GetLastError();
  if (code != NO_ERROR) {
    sys::CloseHandle(handle);
    // ERROR_LOCK_VIOLATION is codes::kLockViolation: another run holds the page.
    Raise(code, name);
  }
  file_ = handle;
  name_ = name;
}

void PageLock::Release() {
  if (file_ == kNoFile) return;
  HANDLE handle = file_;
  file_ = kNoFile;
  if (!sys::CloseHandle(handle)) Raise(::GetLastError(), name_);
}

void PageLock::ReleaseQuietly() noexcept {
  if (file_ == kNoFile) return;
  sys::CloseHandle(file_);
  file_ = kNoFile;
}

}  // namespace platform
