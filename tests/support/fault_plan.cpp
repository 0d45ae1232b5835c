/*
 * Logs the file layer's calls through its fault hook and fails chosen ones, with helpers to name
 * calls and list a folder. A plan sets the hook when made and clears it when destroyed; in
 * between, each reported call is recorded and gets either the plan's outcome or leave to happen.
 * The destructor clears the hook without restoring an earlier one, so plans must not overlap.
 */
#include "tests/support/fault_plan.h"

#include <filesystem>
#include <utility>

namespace testing_support {

using platform::sys::Call;
using platform::sys::Outcome;

FaultPlan::FaultPlan(std::size_t at, Outcome outcome, bool fromThenOn, std::set<Call> only)
    : at_(at), outcome_(outcome), fromThenOn_(fromThenOn), only_(std::move(only)) {
  platform::sys::SetFaultHook([this](Call call) {
    calls_.push_back(call);
    std::size_t number = calls_.size();
    // The kinds in only bind later calls, not call at_ itself: with at 3, fromThenOn and only
    // {Write}, call 3 fails whatever it is, a write as call 4 fails, an open as call 5 happens.
    bool later = fromThenOn_ && number > at_ && (only_.empty() || only_.count(call) != 0);
    if (at_ != 0 && (number == at_ || later)) return outcome_;
    return Outcome::Happen();
  });
}

FaultPlan::~FaultPlan() { platform::sys::SetFaultHook(nullptr); }

const char* CallName(Call call) {
  switch (call) {
    case Call::Open:
      return "open";
    case Call::Fstat:
      return "fstat";
    case Call::Stat:
      return "stat";
    case Call::Read:
      return "read";
    case Call::Write:
      return "write";
    case Call::Ftruncate:
      return "ftruncate";
    case Call::Seek:
      return "seek";
    case Call::Close:
      return "close";
    case Call::Lstat:
      return "lstat";
    case Call::Readlink:
      return "readlink";
    case Call::Fchmod:
      return "fchmod";
    case Call::Fsync:
      return "fsync";
    case Call::Rename:
      return "rename";
    case Call::Unlink:
      return "unlink";
    case Call::Lock:
      return "lock";
  }
  return "?";
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

bool IsPrefix(const std::string& prefix, const std::string& whole) {
  return prefix.size() <= whole.size() && whole.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace testing_support
