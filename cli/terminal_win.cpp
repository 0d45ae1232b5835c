#include <io.h>
#include <windows.h>

#include <cstdio>

#include "cli/terminal.h"

namespace cli {

// A console only: a handle that is a character device and has a console mode. Any other
// character device (NUL, where the line would be lost unseen, or a serial port, which
// would get the control characters) is not, nor is a file or a pipe. The handle is the one
// the C library's stderr writes to.
bool StandardErrorIsTerminal() {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace cli
