// The entry of the Windows program: the wide-character main of a GUI program (linked
// with -municode). Without arguments it opens the windows. --help and --version write
// their text to standard output, which a GUI program has when it is redirected (or
// under Wine); any other argument (a file dropped on the program, say) is refused with
// status 2, in the error box as well as on standard error, since a program started from
// the desktop has no other way to say it.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Kvz_setup.h"
#include "app/command_line.h"

namespace {

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(const wchar_t* text) {
  std::string out;
  for (const wchar_t* p = text; *p != L'\0'; ++p) {
    char32_t c = static_cast<char16_t>(*p);
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(*++p) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return out;
}

}  // namespace

int wmain(int wargc, wchar_t** wargv) {
  std::vector<std::string> arguments;
  for (int k = 1; k < wargc; ++k) arguments.push_back(Utf8(wargv[k]));
  const CommandLineAnswer answer = AnswerCommandLine(arguments);
  int argc = 1;
  char name[] = "tamblet";
  char* argv[] = {name, nullptr};
  if (answer.openWindows) return KvzSetup(argc, argv);
  std::fputs(answer.out.c_str(), stdout);
  if (!answer.err.empty()) std::fprintf(stderr, "%s\n", answer.err.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  if (!answer.err.empty()) ShowStartError(argc, argv, answer.err);
  return answer.status;
}
