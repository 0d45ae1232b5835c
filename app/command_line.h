// What the windows' program does with its command line. It takes no arguments: without
// any it opens the windows; --help and --version print their text and end it at once,
// with no display needed; anything else is refused in one line.
#pragma once

#include <string>
#include <vector>

struct CommandLineAnswer {
  bool openWindows = true;
  // When the windows are not opened: the exit status (0 for --help and --version, 2 for
  // a refused command line), and the text for standard output or the one line for
  // standard error (without its line break).
  int status = 0;
  std::string out;
  std::string err;
};

// The answer to the arguments after the program's name (UTF-8).
CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& arguments);
