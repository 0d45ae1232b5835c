// Helpers of the fault sweep: a fault plan installed on the file layer's seam, a fresh
// folder per test, and byte-exact file access that does not go through the layer.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/syscalls_posix.h"

namespace faults {

// While it lives, every system call of the file layer is logged, and call number failAt
// (counted from 1) fails with error; when persistent, every call after it fails too.
// failAt 0 fails nothing: a clean run that only counts.
class FaultPlan {
 public:
  explicit FaultPlan(std::size_t failAt = 0, int error = 0, bool persistent = false);
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;
  ~FaultPlan();

  const std::vector<platform::sys::Call>& Calls() const { return calls_; }

 private:
  std::size_t failAt_;
  int error_;
  bool persistent_;
  std::vector<platform::sys::Call> calls_;
};

const char* CallName(platform::sys::Call call);

// A fresh folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The file's bytes, or nothing when it does not exist.
std::optional<std::string> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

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

// Shows bytes with CR, LF, 0x1A and other control bytes escaped.
std::string Visible(const std::string& bytes);

}  // namespace faults
