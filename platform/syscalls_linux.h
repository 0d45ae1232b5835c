// The one seam through which the file layer makes every system call on POSIX. Each
// wrapper behaves as the POSIX call it names (returns -1 and sets errno on failure),
// retries calls interrupted by a signal (EINTR) except close, which is never retried,
// and first asks the fault hook (platform/fault_hook.h), so that a test can make any
// call fail with a chosen errno, or a read or write move fewer bytes than asked.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/fault_hook.h"

namespace platform::sys {

// Never gives a standard stream's descriptor (0, 1 or 2): a file opened while one of them
// is closed is moved above them, and /dev/null takes the stream's place.
inline int Open(const char* name, int flags, mode_t mode);
// The file's device, inode, type and size (the other fields are zero). Made with statx,
// asking for no more than that; where the system refuses statx (ENOSYS, or EPERM from a
// sandbox), with fstat, and with fstat from then on (tests see and reset the choice
// through platform/testing.h).
int Fstat(int fd, struct stat* info);
// Fstat, asked for the times of the last change of the file's bytes (st_mtim) and of the
// file itself (st_ctim) too. For files the layer only reads: asking for a file's times
// makes its next write stamp them finely, which costs a write a journal entry.
int FstatWithTimes(int fd, struct stat* info);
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
inline ssize_t Write(int fd, const void* data, size_t size);
// Writes the bytes of count parts in order, as one write would write them joined. A hook
// that shortens it moves at most that many bytes of them, from the first part on.
ssize_t Writev(int fd, const struct iovec* parts, int count);
int Ftruncate(int fd, off_t length);
// Takes an exclusive lock of the whole file open as fd, held by that descriptor's open
// file description (F_OFD_SETLK; flock where the system has no such locks), without
// waiting: fails with EAGAIN (EWOULDBLOCK) when another holds one. fd must be open for
// writing.
int LockExclusive(int fd);
// Never retried: after close returns, the descriptor is gone whatever the result.
inline int Close(int fd);

// Open, Write and Close are made for every line of a page: their common case, no hook and
// no interruption, is written here in line, and the rest is left to these.
int OpenHooked(const char* name, int flags, mode_t mode);
int AboveStandardStreams(int fd, const char* name, int flags);
ssize_t WriteHooked(int fd, const void* data, size_t size);
int CloseHooked(int fd);

inline constexpr int kFirstFileDescriptor = 3;  // the lowest descriptor not a standard stream

inline int Open(const char* name, int flags, mode_t mode) {
  if (detail::answer == nullptr) {
    int fd = ::open(name, flags | O_CLOEXEC, mode);
    if (fd >= kFirstFileDescriptor) return fd;
    if (fd >= 0) return AboveStandardStreams(fd, name, flags);
    if (errno != EINTR) return fd;
  }
  return OpenHooked(name, flags, mode);
}

inline ssize_t Write(int fd, const void* data, size_t size) {
  if (detail::answer == nullptr) {
    ssize_t put = ::write(fd, data, size);
    if (put >= 0 || errno != EINTR) return put;
  }
  return WriteHooked(fd, data, size);
}

inline int Close(int fd) { return detail::answer == nullptr ? ::close(fd) : CloseHooked(fd); }

}  // namespace platform::sys
