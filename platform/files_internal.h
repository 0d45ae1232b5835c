// What the two file layers (files_posix.cpp, files_win.cpp) give the part of the layer
// that is written once for both (files.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "platform/files.h"

namespace platform::internal {

// Writes all size bytes to file, in as many calls as the system takes; a write that
// moves nothing is a full disk. Throws InOutError, on POSIX naming name.
void WriteAll(PlatformFile file, const char* data, std::size_t size, const std::string& name);

}  // namespace platform::internal
