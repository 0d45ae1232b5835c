// tamblet-run [--settings-dir DIR] [--whole-pages] [--lf-lines] [--quiet] SOURCE LINE
// BASE: one replication run from a shell, exactly as the main window's "Размножить" button
// performs it. DIR plays the start-up folder (where "setup.ini" is read; the current
// directory by default); SOURCE, LINE and BASE are the main window's three fields, and
// relative names resolve against the current directory, as in the window. A SOURCE of
// "-" or "" is standard input, copied once into a temporary file that every page is built
// from.
//
// --whole-pages writes each page with one open, one write and one close instead of one
// of each per line: the same pages, checks and errors. While it runs, a terminal on
// standard error shows "page k of N" (not with --quiet).
//
// Lines of setup.ini, the source and the templates file end at CR or CR LF, as in the
// window; a lone LF is an ordinary byte. A file read so that holds LF and no CR (its
// lines end in LF alone, and it is one line) is named in a warning on standard error.
// --lf-lines ends a line at a lone LF too; the pages still end every line in CR LF.
//
// A page is the run's alone while it writes it: a page another run is writing stops this
// one there, untouched ("I/O error 33"). SIGINT or SIGTERM (Ctrl+C or Ctrl+Break on a
// Windows console) stops the run at the next line boundary.
//
// Exit status: 0 when every page is written (nothing is printed); 1 when the run stops,
// with the error box's text on standard error after "tamblet-run: " and, where the
// failure concerns one file, that file's name ("tamblet-run: links.kvz: File not
// found."; a numbered error is followed by the system's words for it), or when --help or
// --version cannot be written; 2 for a command line that names no run (an unknown
// option, a missing argument, a wrong number of operands); 130 when interrupted, with
// "tamblet-run: interrupted: " and the page left incomplete.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/interrupt.h"
#include "cli/progress_line.h"
#include "cli/terminal.h"
#include "engine/run.h"
#include "identity.h"
#include "platform/errors.h"
#include "platform/failure_words.h"
#include "platform/native_text.h"
#include "platform/spooled_input.h"

namespace {

constexpr const char* kProgram = TAMBLET_RUN_PROGRAM;
constexpr int kRunFailed = 1;
constexpr int kBadUsage = 2;
// As a shell gives a command that SIGINT ended.
constexpr int kInterrupted = 130;

// Fits a console of 80 columns and 25 lines as it is, with the prompt after it.
void PrintHelp() {
  cli::Out(
      "Usage: %s [--settings-dir DIR] [--whole-pages] [--lf-lines] [--quiet]\n"
      "                   SOURCE LINE BASE\n"
      "Write the pages BASE1.html, BASE2.html, ...: page k is SOURCE with block k of\n"
      "the templates file inserted before line LINE, as the \"Размножить\" button does.\n"
      "The templates file and the end character are read from DIR/setup.ini.\n"
      "\n"
      "A line ends at CR or CR LF, as in the window; a lone LF is an ordinary byte\n"
      "(a file whose lines end in LF alone is one line: a warning names it). Every\n"
      "line of a page ends in CR LF.\n"
      "\n"
      "  --settings-dir DIR  the folder of setup.ini (default: the current folder)\n"
      "  --whole-pages       write each page with one open, write and close, not each\n"
      "                      line (much faster; the same pages and errors)\n"
      "  --lf-lines          a lone LF ends a line too, in setup.ini, SOURCE and the\n"
      "                      templates file (CR LF is still one break)\n"
      "  --quiet             no \"page k of N\" line on a terminal\n"
      "  -h, --help          display this help and exit\n"
      "  --version           output version information and exit\n"
      "\n"
      "SOURCE - (or empty) reads standard input, once, for every page.\n"
      "Put -- before operands that begin with '-' (a negative LINE).\n"
      "Exit status: 0 when all pages are written, 1 when the run stops with an error,\n"
      "2 for a wrong command line, 130 when interrupted (Ctrl+C).\n",
      kProgram);
}

void PrintVersion() {
  cli::Out(
      "%s %s\n"
      "Copyright (C) %s %s.\n"
      "License MIT: <https://opensource.org/licenses/MIT>.\n",
      kProgram, TAMBLET_RELEASE_VERSION, TAMBLET_COPYRIGHT_YEAR, TAMBLET_COMPANY);
}

// The status of a command that wrote to standard output: what is still buffered is
// written, and a failure to write any of it (a full disk, a closed stream) is reported as
// the GNU tools report it, with status 1.
int OutputWritten() {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  if (errno != 0) {
    cli::Err("%s: write error: %s\n", kProgram, std::strerror(errno));
  } else {
    cli::Err("%s: write error\n", kProgram);
  }
  return kRunFailed;
}

// The words for a failure: the error box's text, and after a numbered error ("I/O error
// 112") the reason in brackets (platform::EnglishReason), which the box puts on a line of
// its own.
std::string StopText(const std::exception& error) {
  const auto* failure = dynamic_cast<const platform::InOutError*>(&error);
  if (failure == nullptr || failure->what() != "I/O error " + std::to_string(failure->Code())) {
    return platform::ErrorBoxText(error);
  }
  const std::string words = platform::EnglishReason(*failure);
  if (words.empty()) return platform::ErrorBoxText(error);
  return platform::BoxText(std::string(failure->what()) + " (" + words + ")");
}

// Prints why the run stopped: StopText, after the name of the file the failure concerns
// when there is one (as platform::ShownName shows it; the spooled standard input as "-").
void PrintStop(const std::exception& error, const std::string& spooled) {
  const auto* failure = dynamic_cast<const platform::InOutError*>(&error);
  if (failure != nullptr && !failure->FileName().empty()) {
    const std::string name =
        failure->FileName() == spooled ? "-" : platform::ShownName(failure->FileName());
    cli::Err("%s: %s: %s\n", kProgram, name.c_str(), StopText(error).c_str());
  } else {
    cli::Err("%s: %s\n", kProgram, StopText(error).c_str());
  }
}

// Reports a wrong command line in the GNU tools' words and gives the usage status.
int BadUsage(const std::string& message) {
  cli::Err("%s: %s\nTry '%s --help' for more information.\n", kProgram, message.c_str(), kProgram);
  return kBadUsage;
}

// The words for an option getopt_long refused. getopt_long reorders the arguments as it
// goes (options may follow the operands), so the word before optind is not always the one
// refused: optopt tells instead. It holds a known long option's value (its index in the
// table plus one) when that option's argument was missing or not allowed, 0 for an unknown
// long option (then the word getopt_long has just stepped over, argv[optind - 1]), and the
// character of a refused short option.
std::string RefusedOption(const option* options, int count, char** argv) {
  if (optopt >= 1 && optopt <= count) {
    const option& known = options[optopt - 1];
    // Some getopt_long (MinGW's) answer ':' for an argument given to an option that takes
    // none, others '?': the table tells.
    return std::string("option '--") + known.name +
           (known.has_arg == no_argument ? "' doesn't allow an argument"
                                         : "' requires an argument");
  }
  if (optopt == 0) return std::string("unrecognized option '") + argv[optind - 1] + "'";
  return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
}

// Names each file the run read as one line for want of a CR, on a line of its own.
void WarnOfLfLines(const std::vector<std::string>& names, const std::string& spooled) {
  for (const std::string& name : names) {
    cli::Err(
        "%s: %s: warning: its lines end in LF alone, so it is read as one line; "
        "--lf-lines ends lines at LF\n",
        kProgram, name == spooled ? "-" : platform::ShownName(name).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Each option's value is its index in the table plus one (RefusedOption).
  enum Option { kSettingsDir = 1, kWholePages, kLfLines, kQuiet, kHelp, kVersion };
  const option options[] = {{"settings-dir", required_argument, nullptr, kSettingsDir},
                            {"whole-pages", no_argument, nullptr, kWholePages},
                            {"lf-lines", no_argument, nullptr, kLfLines},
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
    const int found = getopt_long(argc, argv, ":h", options, nullptr);
    if (found == -1) break;
    switch (found) {
      case kSettingsDir:
        settingsDir = optarg;
        if (settingsDir.empty()) return BadUsage("the settings folder name is empty");
        break;
      case kWholePages:
        run.writes = engine::PageWrites::WholePage;
        break;
      case kLfLines:
        run.lineEnds = platform::LineEnds::CrOrLf;
        break;
      case kQuiet:
        quiet = true;
        break;
      case kHelp:
      case 'h':
        PrintHelp();
        return OutputWritten();
      case kVersion:
        PrintVersion();
        return OutputWritten();
      default:
        return BadUsage(RefusedOption(options, static_cast<int>(std::size(options)) - 1, argv));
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
  // Told once the progress line is gone, so that they stand on lines of their own.
  std::vector<std::string> lfFiles;
  run.lfWithoutCr = [&lfFiles](const std::string& name) { lfFiles.push_back(name); };
  run.stop = cli::StopOnInterrupt();
  // SOURCE "-" or empty: standard input, read once and kept for every page.
  std::optional<platform::SpooledInput> input;
  std::string spooled;
  try {
    engine::StartDir = settingsDir;
    std::string source = argv[optind];
    if (source.empty() || source == "-") {
      input.emplace();
      source = spooled = input->Name();
    }
    engine::Replicate(source, argv[optind + 1], argv[optind + 2], run);
  } catch (const engine::RunStopped& stopped) {
    progress.End();
    WarnOfLfLines(lfFiles, spooled);
    if (stopped.Page().empty()) {
      cli::Err("%s: interrupted: no page is incomplete\n", kProgram);
    } else {
      cli::Err("%s: interrupted: %s is incomplete\n", kProgram,
               platform::ShownName(stopped.Page()).c_str());
    }
    return kInterrupted;
  } catch (const std::exception& error) {
    progress.End();
    WarnOfLfLines(lfFiles, spooled);
    PrintStop(error, spooled);
    return kRunFailed;
  }
  progress.Erase();
  WarnOfLfLines(lfFiles, spooled);
  return 0;
}
