// The entry of the Windows program: the wide-character main of a GUI program (linked
// with -municode). Without arguments it opens the windows. --help and --version write
// their text to standard output, which a GUI program has when it is redirected, or in
// the command prompt it was started from (or under Wine); any other argument (a file
// dropped on the program, say) is refused with status 2, in the error box as well as on
// standard error, since a program started from the desktop has no other way to say it.
// The texts are written as tamblet-run.exe writes its own: as UTF-16 to a console, in the
// console's or the ANSI code page to a file or a pipe.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Kvz_setup.h"
#include "app/command_line.h"
#include "platform/console_win.h"

int wmain(int wargc, wchar_t** wargv) {
  std::vector<std::string> arguments;
  for (int k = 1; k < wargc; ++k) arguments.push_back(platform::Utf8Of(wargv[k]));
  const CommandLineAnswer answer = AnswerCommandLine(arguments);
  int argc = 1;
  char name[] = "tamblet";
  char* argv[] = {name, nullptr};
  if (answer.openWindows) return KvzSetup(argc, argv);
  platform::UseParentConsole();
  platform::WriteText(stdout, answer.out);
  if (!answer.err.empty()) platform::WriteText(stderr, answer.err + "\n");
  std::fflush(stdout);
  std::fflush(stderr);
  if (!answer.err.empty()) ShowStartError(argc, argv, answer.err);
  return answer.status;
}
