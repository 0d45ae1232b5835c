// What the two file layers (files_linux.cpp, files_win.cpp) give the part of the layer
// that is written once for both (files.cpp), and the Win32 files of the layer (through
// files_internal_win.h).
#pragma once

#include <cstddef>
#include <string>

#include "platform/files.h"

namespace platform {

// Raises the failure of the system's last call on the file name as InOutError: errno's on
// POSIX, with errno kept as the system's number and its code translated (CodeFromErrno);
// GetLastError's on Windows, the code and the system's number one.
[[noreturn]] void RaiseLastError(const std::string& name);

// What every open does first, the same on each system. Written here, where each system's
// open sees it, so that the open of every page makes it in line.
inline bool OsFile::StartOpen(const std::string& name, Access access) {
  if (access == Access::Append && known_ && name == name_) {
    AppendAgain();
    return true;
  }
  CloseQuietly();
  known_ = false;
  stamped_ = false;
  writing_ = access != Access::Read;
  if (name.empty()) {
    open_ = true;
    return true;
  }
  return false;
}

}  // namespace platform

namespace platform::internal {

// Writes all size bytes to file, in as many calls as the system takes; a write that
// moves nothing is a full disk. Throws InOutError, on POSIX naming name.
void WriteAll(PlatformFile file, const char* data, std::size_t size, const std::string& name);

}  // namespace platform::internal
