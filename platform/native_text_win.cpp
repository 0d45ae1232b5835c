#include <windows.h>

#include "platform/errors.h"
#include "platform/native_text.h"
#include "platform/wide_text_win.h"

namespace platform {

char PathDelimiter() { return '\\'; }

// Every character of the ANSI code pages the program runs under (1251, 1252) is one
// byte.
CharacterShape CharacterOf(unsigned char) { return {1, 0, 0}; }

std::string CurrentDirectory() {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring wide(size, L'\0');
  wide.resize(::GetCurrentDirectoryW(size, wide.data()));
  if (wide.size() > MAX_PATH - 1) {
    throw Error("The start-up folder's name is longer than 259 characters");
  }
  int length = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                     0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), length,
                        nullptr, nullptr);
  return bytes;
}

}  // namespace platform
