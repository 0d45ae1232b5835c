#include "cli/terminal.h"
#include "platform/console_win.h"

namespace cli {

bool StandardErrorIsTerminal() { return platform::IsConsole(stderr); }

bool Write(std::FILE* stream, const std::string& text) { return platform::WriteText(stream, text); }

}  // namespace cli
