// The skeleton of the fault sweep: a fault plan installed on the file layer's seam, and
// checks of what an action left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/fault_hook.h"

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

// What the system's own faults look like, for the sweep; defined for each platform in
// system_faults_posix.cpp and system_faults_win.cpp.

// A failure in the system's own numbering (errno, or a Win32 code) and the error box's
// text for it.
struct SystemError {
  const char* name;  // "ENOSPC", "ERROR_DISK_FULL", ...
  int error;
  const char* box;
};
// A full disk, a failure with no meaning of its own to the program (a device's I/O
// error), and access refused.
std::vector<SystemError> SystemErrors();

// The error of a call interrupted by a signal, which the layer retries, or 0 on a
// system without interrupted calls.
int InterruptedError();

// Whether the file layer looks at the folder of a missing file to tell code 2 from 3
// (POSIX); Windows tells them apart itself.
bool MissingFileNeedsALook();

// The error of an open when the process has every descriptor it may have taken (EMFILE,
// ERROR_TOO_MANY_OPEN_FILES).
int TooManyOpenFilesError();

// The error of a refused access (EACCES, ERROR_ACCESS_DENIED): refused to the temporary
// file of a save, it makes the save write the settings file in place.
int AccessDeniedError();

// The last call of a settings save, over an old settings file (overOld) or anew: on POSIX
// the close of the folder after its flush, which may fail without failing the save; on
// Windows, over an old file, the removal of the old file's backup once the new one is in
// place, which may fail too, and anew the move of the new file to the name, which fails
// the save when it fails.
struct SaveEnd {
  platform::sys::Call call;
  bool mayFail;
};
SaveEnd EndOfASave(bool overOld);

// Limits the size of the files this process may write to bytes (0: takes the limit away);
// past it a write fails (EFBIG) and the file layer has the signal that would end the
// process ignored. False where the system has no such limit (Windows).
bool LimitFileSize(std::uint64_t bytes);

// Number of descriptors (on Windows, handles) this process has open.
std::size_t OpenDescriptorCount();

bool IsPrefix(const std::string& prefix, const std::string& whole);

}  // namespace testing_support
