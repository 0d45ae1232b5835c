#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "cli/terminal.h"
#include "platform/wide_text_win.h"

namespace cli {
namespace {

// The handle the C library's stream writes to.
HANDLE HandleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// A console only: a handle that is a character device and has a console mode. Any other
// character device (NUL, where the line would be lost unseen, or a serial port, which
// would get the control characters) is not, nor is a file or a pipe.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
}

// The code page that text written to a file or a pipe is read in: the console's output
// code page when the program has a console (so that "type" and "find" there read it
// right), the ANSI code page otherwise.
UINT RedirectedCodePage() {
  const UINT console = ::GetConsoleOutputCP();
  return console != 0 ? console : CP_ACP;
}

// The text in code page, "?" for a character it lacks (no look-alikes).
std::string InCodePage(UINT codePage, const std::wstring& wide) {
  if (codePage == CP_UTF8) return platform::FromWide(CP_UTF8, wide);
  // A character past the basic plane (an emoji) is two UTF-16 units, which a code page
  // would show as two "?": it is one character, and one "?".
  std::wstring folded;
  folded.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1])) {
      folded += L'?';
      ++i;
    } else {
      folded += wide[i];
    }
  }
  if (folded.empty()) return {};
  const int length = static_cast<int>(folded.size());
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  const char* unknown = "?";
  int size =
      ::WideCharToMultiByte(codePage, flags, folded.data(), length, nullptr, 0, unknown, nullptr);
  if (size == 0) {
    // Code pages that take neither (GB18030, UTF-7) convert with the system's defaults.
    flags = 0;
    unknown = nullptr;
    size =
        ::WideCharToMultiByte(codePage, flags, folded.data(), length, nullptr, 0, unknown, nullptr);
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(codePage, flags, folded.data(), length, bytes.data(), size, unknown,
                        nullptr);
  return bytes;
}

}  // namespace

bool StandardErrorIsTerminal() { return IsConsole(HandleOf(stderr)); }

bool Write(std::FILE* stream, const std::string& text) {
  const std::wstring wide = platform::ToWide(CP_UTF8, text);
  HANDLE handle = HandleOf(stream);
  if (!IsConsole(handle)) {
    const std::string bytes = InCodePage(RedirectedCodePage(), wide);
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  }
  // What the stream holds goes first, so that the two kinds of writes keep their order.
  if (std::fflush(stream) != 0) return false;
  // The console takes a limited amount at a time.
  constexpr std::size_t kMostPerCall = 8192;
  for (std::size_t done = 0; done < wide.size();) {
    DWORD asked = static_cast<DWORD>(std::min(kMostPerCall, wide.size() - done));
    DWORD put = 0;
    if (!::WriteConsoleW(handle, wide.data() + done, asked, &put, nullptr) || put == 0) {
      return false;
    }
    done += put;
  }
  return true;
}

}  // namespace cli
