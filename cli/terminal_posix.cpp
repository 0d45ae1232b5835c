/*
 * Passes text to stdio unconverted; a short count from fwrite is reported as failure.
 */
#include <unistd.h>

#include "cli/terminal.h"

namespace cli {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool Write(std::FILE* stream, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace cli
