#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "platform/errors.h"
#include "platform/files_internal_posix.h"
#include "platform/page_lock.h"
#include "platform/syscalls_linux.h"

namespace platform {

void PageLock::Take(const std::string& name) {
  ReleaseQuietly();
  // The name goes to the system whole or not at all, as every name of the layer does.
  if (name.empty() || name.find('\0') != std::string::npos) {
    throw InOutError(codes::kInvalidFilename, name);
  }
  // Opened as the page's create opens it, without truncating, so that it fails as that
  // would; a lock of another process's kind needs a descriptor open for writing.
  FileHandle file(sys::Open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY, 0666));
  if (!file.IsValid()) {
    if (errno == ENOENT) throw InOutError(CodeForMissing(name), name, ENOENT);
    RaiseFromError(errno, name);
  }
  LockPage(file.Get(), name);
  file_ = std::move(file);
  name_ = name;
}

void LockPage(int fd, const std::string& name) {
  if (sys::LockExclusive(fd) == 0) return;
  const int error = errno;
  if (error == EAGAIN || error == EWOULDBLOCK) throw InOutError(codes::kLockViolation, name, error);
  RaiseFromError(error, name);
}

void PageLock::TakeAndCreate(OsFile& page, const std::string& name) {
  ReleaseQuietly();
  page.CreateLocked(name);
}

void PageLock::Release() {
  if (!file_.Close()) RaiseFromError(errno, name_);
}

}  // namespace platform
