// What the POSIX files of the file layer share (files_linux.cpp, page_lock_posix.cpp): the
// one translation of errno into the program's failure codes, and the raise of a failed
// call. Not for use outside the layer.
#pragma once

#include <string>

namespace platform {

// The failure code for errno error: the codes the program's messages name, and any other
// moved above 1000, so that no errno number (EIO is 5) can read as one of those.
int CodeFromErrno(int error);
// The code for ENOENT from an open of name: 2 when its folder is there, 3 when not.
int CodeForMissing(const std::string& name);
// Raises the failure of a call on the file name as InOutError, with error kept as the
// system's number.
[[noreturn]] void RaiseFromError(int error, const std::string& name);
// Takes the page lock (platform/page_lock.h) on fd, open for writing, of the page name.
// Throws InOutError: code 33 when another run holds it, otherwise the call's failure.
void LockPage(int fd, const std::string& name);

}  // namespace platform
