/*
 * Converts the backend's wide strings to and from UTF-8 or ANSI bytes, and reads window texts.
 */
#include "platform/wide_text_win.h"
#include "ui/win32/win32.h"

namespace ui::win32 {

using platform::FromWide;
using platform::ToWide;

std::wstring FromUtf8(const std::string& text) { return ToWide(CP_UTF8, text); }
std::string ToUtf8(const std::wstring& text) { return FromWide(CP_UTF8, text); }
std::wstring FromAnsi(const std::string& bytes) { return ToWide(CP_ACP, bytes); }
std::string ToAnsi(const std::wstring& text) { return FromWide(CP_ACP, text); }

std::wstring WindowText(HWND window) {
  // One more for the terminating null, which GetWindowTextW counts in its limit: "Name" needs 5.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  // Cuts to the count copied, without the null; 0 gives an empty string.
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace ui::win32
