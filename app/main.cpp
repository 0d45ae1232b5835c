#include <cstdio>
#include <string>
#include <vector>

#include "app/Kvz_setup.h"
#include "app/command_line.h"

int main(int argc, char** argv) {
  const CommandLineAnswer answer =
      AnswerCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (answer.openWindows) return KvzSetup(argc, argv);
  std::fputs(answer.out.c_str(), stdout);
  if (!answer.err.empty()) std::fprintf(stderr, "%s\n", answer.err.c_str());
  // A help or version text that could not be written (a full disk, a closed stream).
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("tamblet: write error\n", stderr);
    return 1;
  }
  return answer.status;
}
