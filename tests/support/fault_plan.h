// The skeleton of the fault sweep: a fault plan installed on the file layer's seam, and
// checks of what an action left behind.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/syscalls_posix.h"

namespace testing_support {

// While it lives, every system call of the file layer is logged, and call number at
// (counted from 1) gets outcome; with fromThenOn, so does every later call of the kinds
// in only (of every kind when only is empty). Every other call happens. The default plan
// gives nothing: a clean action that is only counted.
class FaultPlan {
 public:
  FaultPlan() : FaultPlan(0, platform::sys::Outcome::Happen()) {}
  FaultPlan(std::size_t at, platform::sys::Outcome outcome, bool fromThenOn = false,
            std::set<platform::sys::Call> only = {});
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;
  ~FaultPlan();

  const std::vector<platform::sys::Call>& Calls() const { return calls_; }

 private:
  std::size_t at_;
  platform::sys::Outcome outcome_;
  bool fromThenOn_;
  std::set<platform::sys::Call> only_;
  std::vector<platform::sys::Call> calls_;
};

const char* CallName(platform::sys::Call call);

// Names of the entries of a folder.
std::set<std::string> Entries(const std::string& folder);

// Number of descriptors this process has open.
std::size_t OpenDescriptorCount();

// The box text of the error an action throws, or "(no error)" when it throws none.
template <typename Action>
std::string BoxTextOf(Action action) {
  try {
    action();
  } catch (const platform::Error& error) {
    return platform::BoxText(error.what());
  }
  return "(no error)";
}

bool IsPrefix(const std::string& prefix, const std::string& whole);

}  // namespace testing_support
