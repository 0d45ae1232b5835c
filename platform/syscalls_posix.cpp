#include "platform/syscalls_posix.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform::sys {
namespace {

FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

// Returns true when the hook fails this call; errno is then set.
bool Injected(Call call) {
  const FaultHook& hook = Hook();
  if (!hook) return false;
  int error = hook(call);
  if (error == 0) return false;
  errno = error;
  return true;
}

template <typename Result, typename Make>
Result Retrying(Call call, Make make) {
  for (;;) {
    Result result = Injected(call) ? Result(-1) : make();
    if (result != Result(-1) || errno != EINTR) return result;
  }
}

}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

int Open(const char* name, int flags, mode_t mode) {
  return Retrying<int>(Call::Open, [&] { return ::open(name, flags | O_CLOEXEC, mode); });
}

int Fstat(int fd, struct stat* info) {
  // Only what the file layer uses: asking for the times as fstat does makes the next
  // write to that file update its time stamps through the journal, which doubles the
  // cost of appending a line.
  struct statx extended {};
  int result = Retrying<int>(Call::Fstat, [&] {
    return ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_SIZE, &extended);
  });
  if (result == 0) {
    *info = {};
    info->st_dev = makedev(extended.stx_dev_major, extended.stx_dev_minor);
    info->st_ino = extended.stx_ino;
    info->st_mode = extended.stx_mode;
    info->st_size = static_cast<off_t>(extended.stx_size);
  }
  return result;
}

int Stat(const char* name, struct stat* info) {
  return Retrying<int>(Call::Stat, [&] { return ::stat(name, info); });
}

ssize_t Read(int fd, void* buffer, size_t size) {
  return Retrying<ssize_t>(Call::Read, [&] { return ::read(fd, buffer, size); });
}

ssize_t Write(int fd, const void* data, size_t size) {
  return Retrying<ssize_t>(Call::Write, [&] { return ::write(fd, data, size); });
}

int Ftruncate(int fd, off_t length) {
  return Retrying<int>(Call::Ftruncate, [&] { return ::ftruncate(fd, length); });
}

int Close(int fd) {
  if (Injected(Call::Close)) {
    // The descriptor must still be released, as a real failed close releases it.
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return ::close(fd);
}

}  // namespace platform::sys
