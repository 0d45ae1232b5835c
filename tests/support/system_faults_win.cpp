#include <windows.h>

#include "tests/support/fault_plan.h"
#include "tests/support/test_support.h"

namespace testing_support {

std::vector<SystemError> SystemErrors() {
  return {{"ERROR_DISK_FULL", ERROR_DISK_FULL, "I/O error 112."},
          {"ERROR_CRC", ERROR_CRC, "I/O error 23."},
          {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED, "File access denied."}};
}

int InterruptedError() { return 0; }

bool MissingFileNeedsALook() { return false; }

int TooManyOpenFilesError() { return ERROR_TOO_MANY_OPEN_FILES; }

int AccessDeniedError() { return ERROR_ACCESS_DENIED; }

SaveEnd EndOfASave(bool overOld) {
  using platform::sys::Call;
  return overOld ? SaveEnd{Call::Unlink, true} : SaveEnd{Call::Rename, false};
}

bool LimitFileSize(std::uint64_t) { return false; }

std::size_t OpenDescriptorCount() {
  // This counts handles of every kind, so a thread or event opened between two counts shows up
  // too.
  DWORD count = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &count);
  return count;
}

}  // namespace testing_support

// The margin of the kept bytes' rule, held for a test (test_support.h): nothing to hold
// on Windows, which keeps no bytes.
namespace testing_support {

ChangeStampMarginHeld::ChangeStampMarginHeld(std::int64_t nanoseconds) : replaced_(nanoseconds) {}

ChangeStampMarginHeld::~ChangeStampMarginHeld() = default;

bool ChangeStampMarginHeld::WaitUntilOlder(const std::string&) { return true; }

}  // namespace testing_support
