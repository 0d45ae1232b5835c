#include <sys/resource.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/fault_plan.h"

namespace testing_support {

std::vector<SystemError> SystemErrors() {
  return {{"ENOSPC", ENOSPC, "I/O error 112."},
          {"EIO", EIO, "I/O error 1005."},
          {"EACCES", EACCES, "File access denied."}};
}

int InterruptedError() { return EINTR; }

bool MissingFileNeedsALook() { return true; }

int TooManyOpenFilesError() { return EMFILE; }

int AccessDeniedError() { return EACCES; }

SaveEnd EndOfASave(bool) { return {platform::sys::Call::Close, true}; }

bool LimitFileSize(std::uint64_t bytes) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  limit.rlim_cur = bytes == 0 ? limit.rlim_max : static_cast<rlim_t>(bytes);
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

std::size_t OpenDescriptorCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace testing_support
