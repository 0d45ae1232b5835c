/*
 * Gives a test a console of its own by detaching the process from its present one and allocating
 * another, then undoes this on destruction. The saved standard handles link the two ends, and the
 * screen handle opened in between is what the text is read from, row by row. A separate helper
 * turns a path from the environment into a Windows name.
 */
#include "tests/support/console_win.h"

#include <cstdlib>
#include <string>

namespace testing_support {
namespace {

constexpr DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

}  // namespace

OwnConsole::OwnConsole() {
  // Saved before the switch, because AllocConsole replaces the process's standard handles with the
  // new console's.
  for (int k = 0; k < 3; ++k) standard_[k] = ::GetStdHandle(kStandard[k]);
  ::FreeConsole();
  if (!::AllocConsole()) return;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  output_ =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD mode = 0;
  real_ = output_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(output_, &mode);
}

OwnConsole::~OwnConsole() {
  if (output_ != INVALID_HANDLE_VALUE) ::CloseHandle(output_);
  ::FreeConsole();
  for (int k = 0; k < 3; ++k) ::SetStdHandle(kStandard[k], standard_[k]);
}

std::wstring OwnConsole::Text() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(output_, &info);
  std::wstring text;
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD got = 0;
    ::ReadConsoleOutputCharacterW(output_, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                  &got);
    // For a blank row the search gives npos, and npos + 1 wraps to 0, so the row becomes empty.
    row.resize(row.find_last_not_of(L' ') + 1);
    text += row + L"\n";
  }
  return text;
}

std::wstring ProgramNamedBy(const char* variable) {
  const char* named = std::getenv(variable);
  std::string name = named != nullptr ? named : "";
  // "/build/x" becomes "Z:\build\x"; an unset variable gives an empty name.
  if (!name.empty() && name[0] == '/') name = "Z:" + name;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return std::wstring(name.begin(), name.end());
}

}  // namespace testing_support
