// tamblet-run [--settings-dir DIR] [--whole-pages] [--quiet] SOURCE LINE BASE: one
// replication run from a shell, exactly as the main window's "Размножить" button
// performs it. DIR plays the start-up folder (where "setup.ini" is read; the current
// directory by default); SOURCE, LINE and BASE are the main window's three fields, and
// relative names resolve against the current directory, as in the window.
//
// --whole-pages writes each page with one open, one write and one close instead of one
// of each per line: the same pages, checks and errors. While it runs, a terminal on
// standard error shows "page k of N" (not with --quiet).
//
// Exit status: 0 when every page is written (nothing is printed); 1 when the run stops,
// with the error box's text on standard error after "tamblet-run: "; 2 for a command
// line that names no run (an unknown option, a missing argument, a wrong number of
// operands).
#include <getopt.h>

#include <cstdio>
#include <exception>
#include <string>

#include "cli/arguments.h"
#include "cli/progress_line.h"
#include "cli/terminal.h"
#include "engine/run.h"
#include "platform/errors.h"
#include "platform/native_text.h"

namespace {

constexpr const char* kProgram = "tamblet-run";
constexpr int kRunFailed = 1;
constexpr int kBadUsage = 2;

void PrintHelp() {
  cli::Out(
      "Usage: %s [--settings-dir DIR] [--whole-pages] [--quiet] SOURCE LINE BASE\n"
      "Write the pages BASE1.html, BASE2.html, ...: page k is SOURCE with block k of the\n"
      "templates file inserted before line LINE, as the \"Размножить\" button does.\n"
      "\n"
      "The templates file and the end character are read from DIR/setup.ini.\n"
      "\n"
      "  --settings-dir DIR  the folder of setup.ini (default: the current directory)\n"
      "  --whole-pages       write each page with one open, write and close, not each\n"
      "                      line (much faster; the same pages and errors); only a\n"
      "                      process killed during a page leaves that page shorter than\n"
      "                      the line-by-line run would have\n"
      "  --quiet             no \"page k of N\" line on a terminal\n"
      "  --help              display this help and exit\n"
      "  --version           output version information and exit\n"
      "\n"
      "Put -- before operands that begin with '-' (a negative LINE).\n"
      "Exit status: 0 when all pages are written, 1 when the run stops with an error,\n"
      "2 for a wrong command line.\n",
      kProgram);
}

void PrintVersion() {
  cli::Out(
      "%s %s\n"
      "Copyright (C) 2026 Rorode.\n"
      "License MIT: <https://opensource.org/licenses/MIT>.\n",
      kProgram, TAMBLET_VERSION);
}

// Reports a wrong command line in the GNU tools' words and gives the usage status.
int BadUsage(const std::string& message) {
  cli::Err("%s: %s\nTry '%s --help' for more information.\n", kProgram, message.c_str(), kProgram);
  return kBadUsage;
}

// True when name is an option of the table, or the start of exactly one, that takes no
// argument: "--help=x" is then a misuse of --help, not an unknown option.
bool TakesNoArgument(const option* options, const std::string& name) {
  const option* match = nullptr;
  for (const option* o = options; o->name != nullptr; ++o) {
    if (std::string(o->name).rfind(name, 0) != 0) continue;
    if (match != nullptr) return false;
    match = o;
  }
  return match != nullptr && match->has_arg == no_argument;
}

}  // namespace

int main(int argc, char** argv) {
  enum Option { kSettingsDir = 1, kWholePages, kQuiet, kHelp, kVersion };
  const option options[] = {{"settings-dir", required_argument, nullptr, kSettingsDir},
                            {"whole-pages", no_argument, nullptr, kWholePages},
                            {"quiet", no_argument, nullptr, kQuiet},
                            {"help", no_argument, nullptr, kHelp},
                            {"version", no_argument, nullptr, kVersion},
                            {nullptr, 0, nullptr, 0}};
  if (const std::string refused = cli::RefusedArgument(); !refused.empty()) {
    cli::Err("%s: %s\n", kProgram, platform::BoxText(refused).c_str());
    return kRunFailed;
  }
  std::string settingsDir = ".";
  engine::RunOptions run;
  bool quiet = false;
  opterr = 0;  // the messages below name the program, not argv[0]
  for (;;) {
    const int previous = optind;
    const int found = getopt_long(argc, argv, ":", options, nullptr);
    if (found == -1) break;
    const std::string word = previous < argc ? argv[previous] : "";
    switch (found) {
      case kSettingsDir:
        settingsDir = optarg;
        if (settingsDir.empty()) return BadUsage("the settings folder name is empty");
        break;
      case kWholePages:
        run.writes = engine::PageWrites::WholePage;
        break;
      case kQuiet:
        quiet = true;
        break;
      case kHelp:
        PrintHelp();
        return 0;
      case kVersion:
        PrintVersion();
        return 0;
      default:
        // Some getopt_long (MinGW's) answer ':' for an argument given to an option that
        // takes none, others '?': the word itself tells.
        if (word.rfind("--", 0) == 0 && word.find('=') != std::string::npos &&
            TakesNoArgument(options, word.substr(2, word.find('=') - 2))) {
          return BadUsage("option '" + word.substr(0, word.find('=')) +
                          "' doesn't allow an argument");
        }
        if (found == ':') {
          return BadUsage("option '" + word.substr(0, word.find('=')) + "' requires an argument");
        }
        if (word.rfind("--", 0) == 0) {
          return BadUsage("unrecognized option '" + word + "'");
        }
        return BadUsage(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
    }
  }
  const int operands = argc - optind;
  if (operands < 3) {
    return BadUsage(operands == 0 ? "missing operand"
                                  : "missing operand after '" + std::string(argv[argc - 1]) + "'");
  }
  if (operands > 3) return BadUsage("extra operand '" + std::string(argv[optind + 3]) + "'");

  // The start-up folder as the main window records it: one trailing "/" (or the system's
  // own delimiter, "\" on Windows) removed, so "/" reads "/setup.ini".
  if (settingsDir.back() == '/' || settingsDir.back() == platform::PathDelimiter()) {
    settingsDir.pop_back();
  }
  cli::ProgressLine progress(stderr);
  if (!quiet && cli::StandardErrorIsTerminal()) {
    run.progress = [&progress](std::int64_t page, std::int64_t pages) {
      progress.Show(page, pages);
    };
  }
  try {
    engine::StartDir = settingsDir;
    engine::Replicate(argv[optind], argv[optind + 1], argv[optind + 2], run);
  } catch (const std::exception& error) {
    progress.End();
    cli::Err("%s: %s\n", kProgram, platform::BoxText(error.what()).c_str());
    return kRunFailed;
  }
  progress.Erase();
  return 0;
}
