// The lock a run holds on the page it is writing, so that two runs (two processes, or two
// runs of one program) never write one page at once: a page then holds the lines of one
// run only. The lock is exclusive and advisory between runs; it is held through a handle
// of its own, one open a page, and takes no part in the file layer's sharing rules (it is
// not in the table of OsFile), so the run's own opens of the page, one a line, go on as
// before. It is released when the lock is released or the process ends, however it ends.
//
// POSIX: an open file description's lock (fcntl F_OFD_SETLK) on the whole file, where the
// system has it, otherwise flock; both belong to the lock's own descriptor, so the run's
// other descriptors of the page are not held off. Windows: LockFileEx on one byte at
// 2^63 - 1, past any byte a page can hold, so that the run's own writes, which the
// system's locks would refuse inside the range, are never in it. A second run meets the
// lock where it takes its own; every other program reads and writes the page as before.
//
// Every call goes through the file layer's system-call seam: on POSIX Open, Lock and Close
// (and Stat, to tell a missing folder from a missing page, as the page's create does); on
// Windows Open, Fstat (GetFileType, to refuse what is not a disk file), Lock and Close.
#pragma once

#include <string>

#include "platform/files.h"

namespace platform {

class PageLock {
 public:
  PageLock() = default;
  PageLock(const PageLock&) = delete;
  PageLock& operator=(const PageLock&) = delete;
  // A lock still held is released quietly, by its handle's owner.
  ~PageLock() = default;

  // Takes the lock of the page name, creating the page empty when there is none; an
  // existing page keeps every byte. A lock still held is released quietly first. Throws
  // InOutError with the page's name: code 33 (codes::kLockViolation) when another run
  // holds the page's lock, and for any other failure the code the page's CreateFresh
  // would give (a missing folder 3, a folder 5, ...). Nothing is held after a failure.
  void Take(const std::string& name);

  // Take(name), then page.Open(name, Access::CreateFresh), in the fewest calls the system
  // allows, with the errors of the two in that order. On POSIX the lock is taken on the
  // page's own descriptor (OsFile::CreateLocked) and goes when page is closed: this
  // PageLock then holds nothing. On Windows it is this PageLock's, as Take's. Either way
  // Release and ReleaseQuietly after the page's close leave no lock behind.
  void TakeAndCreate(OsFile& page, const std::string& name);

  // Releases the lock. Throws InOutError when the system reports a failure to close its
  // handle (the lock is released all the same).
  void Release();
  // Releases the lock, if held, ignoring any failure. Never throws.
  void ReleaseQuietly() noexcept { file_.Reset(); }

  bool Held() const noexcept { return file_.IsValid(); }

 private:
  FileHandle file_;
  std::string name_;
};

}  // namespace platform
