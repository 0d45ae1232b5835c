#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/files_internal_posix.h"
#include "platform/spooled_input.h"
#include "platform/temporary_name.h"

namespace platform {
namespace {

// The file descriptor of a new file under an unused name in the temporary folder.
int CreateTemporary(std::string& name) {
  const char* folder = std::getenv("TMPDIR");
  const std::string base =
      std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/tamblet-run-input";
  for (int tries = 0;; ++tries) {
    name = TemporaryName(base, "/");
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST || tries + 1 == kTemporaryNameTries) RaiseFromError(errno, name);
  }
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& name) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) RaiseFromError(put < 0 ? errno : ENOSPC, name);
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

}  // namespace

SpooledInput::SpooledInput() {
  const int fd = CreateTemporary(name_);
  try {
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        RaiseFromError(errno, {});
      }
      WriteAll(fd, buffer.data(), static_cast<std::size_t>(got), name_);
    }
  } catch (...) {
    ::close(fd);
    ::unlink(name_.c_str());
    throw;
  }
  // A failed close has released the descriptor all the same: only the file is left to go.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(name_.c_str());
    RaiseFromError(error, name_);
  }
}

SpooledInput::~SpooledInput() { ::unlink(name_.c_str()); }

}  // namespace platform
