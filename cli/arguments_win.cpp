#include <windows.h>
// The command-line parser of the shell's DLL, after windows.h.
#include <shellapi.h>

#include "cli/arguments.h"
#include "platform/errors.h"
#include "platform/wide_text_win.h"

namespace cli {

// The arguments are looked at as the user gave them, in UTF-16: one that the ANSI code
// page cannot hold exactly is refused by the conversion the windows use for their fields.
std::string RefusedArgument() {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr) return {};
  std::string refused;
  for (int i = 1; i < count && refused.empty(); ++i) {
    try {
      platform::FromWide(CP_ACP, arguments[i]);
    } catch (const platform::Error& error) {
      refused = error.what();
    }
  }
  ::LocalFree(arguments);
  return refused;
}

}  // namespace cli
