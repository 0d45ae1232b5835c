#include <io.h>

#include <cstdio>

#include "cli/terminal.h"

namespace cli {

// A console, or any other character device (NUL among them, where the line is lost
// unseen); a file or a pipe is not.
bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace cli
