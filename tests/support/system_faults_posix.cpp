/*
 * Gives the fault sweep its POSIX answers: errno values with their box texts, how a save ends, a
 * cap on file size and a count of open descriptors. It also holds a changed margin of the file
 * layer for the length of a scope and can wait until a file's last change is in the past.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/testing.h"
#include "tests/support/fault_plan.h"
#include "tests/support/test_support.h"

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
  // Only the soft limit moves; the hard one stays, so a later call with 0 can raise the soft limit
  // back to it.
  limit.rlim_cur = bytes == 0 ? limit.rlim_max : static_cast<rlim_t>(bytes);
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

std::size_t OpenDescriptorCount() {
  std::size_t count = 0;
  // The iterator keeps the listed folder open, so its own descriptor is in each count.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace testing_support

// The margin of the kept bytes' rule, held for a test (test_support.h): POSIX only.
namespace testing_support {

ChangeStampMarginHeld::ChangeStampMarginHeld(std::int64_t nanoseconds)
    : replaced_(platform::SetChangeStampMargin(nanoseconds)) {}

ChangeStampMarginHeld::~ChangeStampMarginHeld() { platform::SetChangeStampMargin(replaced_); }

bool ChangeStampMarginHeld::WaitUntilOlder(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  const std::int64_t changed =
      info.st_ctim.tv_sec * std::int64_t{1000000000} + info.st_ctim.tv_nsec;
  // The coarse clock moves on every tick of the system's timer, a few milliseconds.
  for (int tries = 0; tries < 20000; ++tries) {
    // The comparison is strict, so a change stamped on the current tick does not yet count as
    // older. Giving up takes 20000 sleeps of a millisecond, at least 20 seconds.
    if (platform::CoarseClockNow() > changed) return true;
    ::usleep(1000);
  }
  return false;
}

}  // namespace testing_support
