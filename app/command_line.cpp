#include "app/command_line.h"

#include "identity.h"

namespace {

constexpr int kBadUsage = 2;

std::string Usage() {
  return std::string("Usage: ") + TAMBLET_PROGRAM +
         " [--help | --version]\n"
         "Open the windows that write a numbered series of pages, BASE1.html, BASE2.html,\n"
         "...: page k is the source page with block k of the templates file inserted\n"
         "before the chosen line, when \"Размножить\" is pressed. The templates file and the\n"
         "end character are kept in setup.ini, in the folder the program is started from.\n"
         "\n"
         "  --help     display this help and exit\n"
         "  --version  output version information and exit\n"
         "\n"
         "The same run from a shell: tamblet-run (tamblet-run --help).\n";
}

std::string Version() {
  return std::string(TAMBLET_PROGRAM) + " " + TAMBLET_RELEASE_VERSION +
         "\n"
         "Copyright (C) " TAMBLET_COPYRIGHT_YEAR " " TAMBLET_COMPANY
         ".\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n";
}

CommandLineAnswer Refused(const std::string& why) {
  return {false, kBadUsage, "",
          std::string(TAMBLET_PROGRAM) + ": " + why + "; try '" + TAMBLET_PROGRAM + " --help'"};
}

}  // namespace

CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& arguments) {
  // The defaults of CommandLineAnswer already mean "open the windows", with status 0 and no text.
  if (arguments.empty()) return {};
  const std::string& first = arguments[0];
  if (first != "--help" && first != "--version") {
    return Refused("unrecognized argument '" + first + "'");
  }
  // Checked once the first argument is known to be good, so "--help x" complains of 'x' but "y
  // --help" of 'y'.
  if (arguments.size() > 1) return Refused("extra argument '" + arguments[1] + "'");
  return {false, 0, first == "--help" ? Usage() : Version(), ""};
}
