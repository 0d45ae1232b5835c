#include <windows.h>

#include "platform/native_text.h"
#include "platform/wide_text_win.h"

namespace platform {

char PathDelimiter() { return '\\'; }

// Every character of the single-byte ANSI code pages (1251, 1252) is one byte; where the
// ANSI code page is UTF-8, the system's text is shaped as on Linux.
CharacterShape CharacterOf(unsigned char lead) {
  return AnsiCodePage() == CP_UTF8 ? Utf8CharacterOf(lead) : CharacterShape{1, 0, 0};
}

std::optional<std::string> CurrentDirectory(std::string& whyNot) {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring wide(size, L'\0');
  wide.resize(::GetCurrentDirectoryW(size, wide.data()));
  // Empty where the folder's volume makes no short names, or the call fails.
  std::wstring shortName(::GetShortPathNameW(wide.c_str(), nullptr, 0), L'\0');
  if (!shortName.empty()) {
    shortName.resize(
        ::GetShortPathNameW(wide.c_str(), shortName.data(), static_cast<DWORD>(shortName.size())));
  }
  return FolderName(CP_ACP, wide, shortName, whyNot);
}

std::string SystemTextToUtf8(const std::string& text) {
  return FromWide(CP_UTF8, ToWide(CP_ACP, text));
}

std::string SystemErrorText(int systemError) {
  if (systemError == 0) return {};
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(systemError), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return {};
  std::wstring words(text, length);
  ::LocalFree(text);
  // The system ends its words with a line break (and sometimes a blank).
  words.erase(words.find_last_not_of(L" \r\n") + 1);
  return FromWide(CP_UTF8, words);
}

std::string UserSystemErrorText(int systemError) { return SystemErrorText(systemError); }

}  // namespace platform
