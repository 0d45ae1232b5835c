/*
 * Scripts failures into the file layer's system calls and gives tests the means to inspect what is
 * left on disk. A plan installs a hook that logs each call and answers with an error number, or 0
 * for no fault. The byte helpers call the system directly, so they neither appear in a plan's log
 * nor shift its call numbers.
 */
#include "fault_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace faults {

using platform::sys::Call;

FaultPlan::FaultPlan(std::size_t failAt, int error, bool persistent)
    : failAt_(failAt), error_(error), persistent_(persistent) {
  // The hook captures this, so the plan must stay at its address until the destructor clears the
  // hook. Clearing sets null rather than an earlier hook, so plans do not nest.
  platform::sys::SetFaultHook([this](Call call) {
    calls_.push_back(call);
    std::size_t number = calls_.size();
    // With failAt 3, calls 1 and 2 pass and call 3 fails; calls 4 onwards fail only when
    // persistent.
    if (failAt_ != 0 && (number == failAt_ || (persistent_ && number > failAt_))) return error_;
    return 0;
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
    case Call::Close:
      return "close";
  }
  return "?";
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tamblet-faults-XXXXXX";
  // mkdtemp replaces the X characters in place, so the path is copied only afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::optional<std::string> ReadBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, std::size_t(got));
  ::close(fd);
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write " + path);
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::size_t OpenDescriptorCount() {
  std::size_t count = 0;
  // The iterator's own descriptor is counted too, so compare two results.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

bool IsPrefix(const std::string& prefix, const std::string& whole) {
  return prefix.size() <= whole.size() && whole.compare(0, prefix.size(), prefix) == 0;
}

std::string Visible(const std::string& bytes) {
  std::string text;
  // Unsigned, so bytes from 0x80 up are not taken for control bytes.
  for (unsigned char c : bytes) {
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

}  // namespace faults
