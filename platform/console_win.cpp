#include "platform/console_win.h"

#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/wide_text_win.h"

namespace platform {
namespace {

// The handle the C library's stream writes to; INVALID_HANDLE_VALUE for a stream with no
// descriptor (a windowed program's standard streams, not redirected).
HANDLE HandleOf(std::FILE* stream) {
  const int descriptor = _fileno(stream);
  if (descriptor < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

bool IsConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
}

// The code page that text written to a file or a pipe is read in: the console's output
// code page when the program has a console (so that "type" and "find" there read it
// right), the ANSI code page otherwise.
UINT RedirectedCodePage() {
  const UINT console = ::GetConsoleOutputCP();
  return console != 0 ? console : AnsiCodePage();
}

}  // namespace

bool IsConsole(std::FILE* stream) { return IsConsoleHandle(HandleOf(stream)); }

bool WriteText(std::FILE* stream, const std::string& text) {
  const std::wstring wide = ToWide(CP_UTF8, text);
  HANDLE handle = HandleOf(stream);
  if (!IsConsoleHandle(handle)) {
    const std::string bytes = Displayable(RedirectedCodePage(), wide);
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

void UseParentConsole() {
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // A stream that was redirected keeps its file or pipe; one with nowhere to go writes
  // to the console now.
  for (std::FILE* stream : {stdout, stderr}) {
    if (HandleOf(stream) == INVALID_HANDLE_VALUE) {
      [[maybe_unused]] std::FILE* reopened = std::freopen("CONOUT$", "w", stream);
    }
  }
}

std::string Utf8Of(const wchar_t* text) { return FromWide(CP_UTF8, text); }

}  // namespace platform
