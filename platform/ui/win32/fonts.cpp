#include <vector>

#include "platform/ui/win32/win32.h"

namespace platform::ui::win32 {

COLORREF ToColorRef(Color color) {
  if (!color.IsSystem()) return RGB(color.Red(), color.Green(), color.Blue());
  switch (color.System()) {
    case SystemColor::ButtonFace:
      return ::GetSysColor(COLOR_BTNFACE);
    case SystemColor::InactiveBorder:
      return ::GetSysColor(COLOR_INACTIVEBORDER);
    case SystemColor::WindowText:
      return ::GetSysColor(COLOR_WINDOWTEXT);
  }
  return 0;
}

HFONT MakeFont(const FontSpec& font) {
  static std::vector<HFONT> made;  // fonts live as long as the windows that use them
  BYTE charset = font.charset == Charset::Ansi       ? ANSI_CHARSET
                 : font.charset == Charset::Cyrillic ? RUSSIAN_CHARSET
                                                     : DEFAULT_CHARSET;
  HFONT handle =
      ::CreateFontW(font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic,
                    font.underline, FALSE, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, FromUtf8(font.family).c_str());
  made.push_back(handle);
  return handle;
}

}  // namespace platform::ui::win32
