#include "platform/syscalls_linux.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/testing.h"

namespace platform::sys {
namespace {

bool& UseFstat() {
  static bool useFstat = false;
  return useFstat;
}

// Makes the call unless the hook fails it (errno is then set), and retries it while it
// is interrupted; the hook is asked again before each retry. make receives the most
// bytes the call may move: asked, or fewer when the hook shortens it.
template <typename Result, typename Make>
Result Retrying(Call call, std::size_t asked, Make make) {
  for (;;) {
    Outcome outcome = Asked(call);
    Result result;
    if (outcome.kind == Outcome::Kind::Fail) {
      errno = outcome.error;
      result = Result(-1);
    } else if (outcome.kind == Outcome::Kind::Short && outcome.count < asked) {
      result = make(outcome.count);
    } else {
      result = make(asked);
    }
    if (result != Result(-1) || errno != EINTR) return result;
  }
}

}  // namespace

// The lowest descriptors are the standard streams. A program started with one of them
// closed would otherwise get a file there, and whatever is written to that stream (a
// library's warning) would land in the user's file.
//
// Moves fd, which took the place of a closed standard stream, above the streams, and
// leaves /dev/null in that place, so that later opens land above it at once and the
// stream's writes go nowhere. Returns the new descriptor, or -1 (errno set) with fd closed
// and a file that the open created exclusively removed again.
int AboveStandardStreams(int fd, const char* name, int flags) {
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFileDescriptor);
  // Under a limit of three descriptors there is no room above the streams at all.
  int error = moved < 0 && errno == EINVAL ? EMFILE : errno;
  ::close(fd);
  if (moved < 0) {
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) ::unlink(name);
    errno = error;
    return -1;
  }
  // The lowest free descriptor is fd again: the open took the lowest.
  int held = ::open("/dev/null", O_RDWR);
  (void)held;  // where it cannot be had, the next open moves its file again
  return moved;
}

int OpenHooked(const char* name, int flags, mode_t mode) {
  int fd = Retrying<int>(Call::Open, 0,
                         [&](std::size_t) { return ::open(name, flags | O_CLOEXEC, mode); });
  if (fd >= 0 && fd < kFirstFileDescriptor) return AboveStandardStreams(fd, name, flags);
  return fd;
}

namespace {

// Fstat, with the statx fields of mask asked for beyond the type, inode and size.
int FstatAsking(int fd, struct stat* info, unsigned int mask) {
  if (UseFstat()) {
    return Retrying<int>(Call::Fstat, 0, [&](std::size_t) { return ::fstat(fd, info); });
  }
  struct statx extended {};
  int result = Retrying<int>(Call::Fstat, 0, [&](std::size_t) {
    return ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_SIZE | mask, &extended);
  });
  if (result != 0 && (errno == ENOSYS || errno == EPERM)) {
    // An older kernel, or a sandbox that filters statx: fstat answers the same questions.
    UseFstat() = true;
    return FstatAsking(fd, info, mask);
  }
  if (result == 0) {
    *info = {};
    info->st_dev = makedev(extended.stx_dev_major, extended.stx_dev_minor);
    info->st_ino = extended.stx_ino;
    info->st_mode = extended.stx_mode;
    info->st_size = static_cast<off_t>(extended.stx_size);
    // A time the system could not give stays zero, which no reader of the times trusts.
    if ((extended.stx_mask & STATX_MTIME) != 0) {
      info->st_mtim.tv_sec = extended.stx_mtime.tv_sec;
      info->st_mtim.tv_nsec = extended.stx_mtime.tv_nsec;
    }
    if ((extended.stx_mask & STATX_CTIME) != 0) {
      info->st_ctim.tv_sec = extended.stx_ctime.tv_sec;
      info->st_ctim.tv_nsec = extended.stx_ctime.tv_nsec;
    }
  }
  return result;
}

}  // namespace

// Only what the file layer uses: asking for the times as fstat does makes the next write
// to that file update its time stamps through the journal, which doubles the cost of
// appending a line.
int Fstat(int fd, struct stat* info) { return FstatAsking(fd, info, 0); }

int FstatWithTimes(int fd, struct stat* info) {
  return FstatAsking(fd, info, STATX_MTIME | STATX_CTIME);
}

bool FstatFallback() { return UseFstat(); }
void ResetFstatFallback() { UseFstat() = false; }

int Stat(const char* name, struct stat* info) {
  return Retrying<int>(Call::Stat, 0, [&](std::size_t) { return ::stat(name, info); });
}

int Lstat(const char* name, struct stat* info) {
  return Retrying<int>(Call::Lstat, 0, [&](std::size_t) { return ::lstat(name, info); });
}

ssize_t Readlink(const char* name, char* buffer, size_t size) {
  return Retrying<ssize_t>(Call::Readlink, 0,
                           [&](std::size_t) { return ::readlink(name, buffer, size); });
}

int Fchmod(int fd, mode_t mode) {
  return Retrying<int>(Call::Fchmod, 0, [&](std::size_t) { return ::fchmod(fd, mode); });
}

int Fsync(int fd) {
  return Retrying<int>(Call::Fsync, 0, [&](std::size_t) { return ::fsync(fd); });
}

int Rename(const char* from, const char* to) {
  return Retrying<int>(Call::Rename, 0, [&](std::size_t) { return ::rename(from, to); });
}

int Unlink(const char* name) {
  return Retrying<int>(Call::Unlink, 0, [&](std::size_t) { return ::unlink(name); });
}

ssize_t Read(int fd, void* buffer, size_t size) {
  return Retrying<ssize_t>(Call::Read, size,
                           [&](std::size_t most) { return ::read(fd, buffer, most); });
}

ssize_t WriteHooked(int fd, const void* data, size_t size) {
  return Retrying<ssize_t>(Call::Write, size,
                           [&](std::size_t most) { return ::write(fd, data, most); });
}

ssize_t Writev(int fd, const struct iovec* parts, int count) {
  std::size_t asked = 0;
  for (int k = 0; k < count; ++k) asked += parts[k].iov_len;
  return Retrying<ssize_t>(Call::Write, asked, [&](std::size_t most) -> ssize_t {
    if (most == asked) return ::writev(fd, parts, count);
    // Shortened by the hook: the parts cut to their first most bytes.
    int kept = 0;
    struct iovec cut[8];
    for (; kept < count && kept < 8 && most > 0; ++kept) {
      cut[kept] = parts[kept];
      cut[kept].iov_len = std::min(cut[kept].iov_len, most);
      most -= cut[kept].iov_len;
    }
    return ::writev(fd, cut, kept);
  });
}

int Ftruncate(int fd, off_t length) {
  return Retrying<int>(Call::Ftruncate, 0, [&](std::size_t) { return ::ftruncate(fd, length); });
}

int LockExclusive(int fd) {
  return Retrying<int>(Call::Lock, 0, [&](std::size_t) {
#if defined(F_OFD_SETLK)
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;  // to the end of the file, however far it grows
    int result = ::fcntl(fd, F_OFD_SETLK, &whole);
    // Linux answers EAGAIN for a lock held elsewhere; POSIX allows EACCES too.
    if (result != 0 && errno == EACCES) errno = EAGAIN;
    return result;
#else
    return ::flock(fd, LOCK_EX | LOCK_NB);
#endif
  });
}

int CloseHooked(int fd) {
  Outcome outcome = Asked(Call::Close);
  if (outcome.kind == Outcome::Kind::Fail) {
    // The descriptor must still be released, as a real failed close releases it.
    ::close(fd);
    errno = outcome.error;
    return -1;
  }
  return ::close(fd);
}

}  // namespace platform::sys
