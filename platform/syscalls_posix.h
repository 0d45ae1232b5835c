// The one seam through which the file layer makes every system call. Each wrapper
// behaves as the POSIX call it names (returns -1 and sets errno on failure), retries
// calls interrupted by a signal (EINTR) except close, which is never retried, and first
// asks the fault hook, so that a test can make any call fail with a chosen errno, or a
// read or write move fewer bytes than asked: permission and disk-full errors cannot be
// produced for real when tests run as root, nor short reads and writes on demand.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace platform::sys {

enum class Call {
  Open,
  Fstat,
  Stat,
  Read,
  Write,
  Ftruncate,
  Close,
  Lstat,
  Readlink,
  Fchmod,
  Fsync,
  Rename,
  Unlink,
};

// What the fault hook makes of one call.
struct Outcome {
  enum class Kind {
    Happen,  // the call is made as asked
    Fail,    // the call is not made; it returns -1 with errno set to error
    Short,   // Read and Write: made for real with at most count bytes; other calls happen
  };
  Kind kind = Kind::Happen;
  int error = 0;
  std::size_t count = 0;

  static Outcome Happen() { return {}; }
  static Outcome Fail(int error) { return {Kind::Fail, error, 0}; }
  // A read of count 0 returns 0 at once: the end of the file, wherever the file stands.
  static Outcome Short(std::size_t count) { return {Kind::Short, 0, count}; }
};

// Called before every system call of the file layer, including each retry after EINTR,
// and answers it with an outcome. An empty hook (the default) lets every call happen.
using FaultHook = std::function<Outcome(Call)>;
void SetFaultHook(FaultHook hook);

int Open(const char* name, int flags, mode_t mode);
// The file's device, inode, type and size (the other fields are zero). Made with statx,
// asking for no more than that; where the system refuses statx (ENOSYS, or EPERM from a
// sandbox), with fstat, and with fstat from then on.
int Fstat(int fd, struct stat* info);
// True once Fstat has turned to fstat. Tests reset the choice.
bool FstatFallback();
void ResetFstatFallback();
int Stat(const char* name, struct stat* info);
// The entry itself when name is a symbolic link.
int Lstat(const char* name, struct stat* info);
// The target of the symbolic link name, at most size bytes (not zero-terminated);
// returns how many.
ssize_t Readlink(const char* name, char* buffer, size_t size);
int Fchmod(int fd, mode_t mode);
int Fsync(int fd);
int Rename(const char* from, const char* to);
int Unlink(const char* name);
ssize_t Read(int fd, void* buffer, size_t size);
ssize_t Write(int fd, const void* data, size_t size);
int Ftruncate(int fd, off_t length);
// Never retried: after close returns, the descriptor is gone whatever the result.
int Close(int fd);

}  // namespace platform::sys
