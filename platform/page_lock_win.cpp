#include <windows.h>

#include <utility>

#include "platform/errors.h"
#include "platform/files_internal_win.h"
#include "platform/page_lock.h"
#include "platform/syscalls_win.h"

namespace platform {

void PageLock::Take(const std::string& name) {
  ReleaseQuietly();
  if (name.empty()) throw InOutError(codes::kInvalidFilename, name);
  const std::wstring wide = WideName(name);
  // Read access shares with the run's own opens of the page, which write and share
  // reading: its handle reads, and lets others write. It reads nothing.
  FileHandle file(
      sys::OpenHandle(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS));
  if (!file.IsValid()) RaiseLastError(name);
  // A console, a device or a pipe is refused as the page's create refuses it.
  DWORD code = DiskFileCode(file.Get());
  if (code == NO_ERROR && !sys::LockPastTheData(file.Get())) code = ::GetLastError();
  // ERROR_LOCK_VIOLATION is codes::kLockViolation: another run holds the page.
  if (code != NO_ERROR) Raise(code, name);
  file_ = std::move(file);
  name_ = name;
}

// A page's own handle shares no writing, so another run would meet it as a sharing
// violation, not as the lock: the lock keeps a handle of its own.
void PageLock::TakeAndCreate(OsFile& page, const std::string& name) {
  Take(name);
  page.Open(name, Access::CreateFresh);
}

void PageLock::Release() {
  if (!file_.Close()) RaiseLastError(name_);
}

}  // namespace platform
