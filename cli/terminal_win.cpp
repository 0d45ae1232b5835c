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

// The text in the ANSI code page, "?" for a character it lacks (no look-alikes).
std::string InAnsiCodePage(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0,
                                   "?", nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, bytes.data(), size, "?",
                        nullptr);
  return bytes;
}

}  // namespace

bool StandardErrorIsTerminal() { return IsConsole(HandleOf(stderr)); }

bool Write(std::FILE* stream, const std::string& text) {
  const std::wstring wide = platform::ToWide(CP_UTF8, text);
  HANDLE handle = HandleOf(stream);
  if (!IsConsole(handle)) {
    const std::string bytes = InAnsiCodePage(wide);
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
