#include <cwchar>
#include <string>
#include <vector>

#include "ui/win32/win32.h"

namespace ui::win32 {

int SystemColorIndex(SystemColor color) {
  switch (color) {
    case SystemColor::ButtonFace:
      return COLOR_BTNFACE;
    case SystemColor::InactiveBorder:
      return COLOR_INACTIVEBORDER;
    case SystemColor::WindowText:
      return COLOR_WINDOWTEXT;
  }
  return COLOR_WINDOWTEXT;
}

COLORREF ToColorRef(Color color) {
  if (!color.IsSystem()) return RGB(color.Red(), color.Green(), color.Blue());
  return ::GetSysColor(SystemColorIndex(color.System()));
}

namespace {

// Whether the system has a font of that family.
bool Installed(const wchar_t* family) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(wanted.lfFaceName, family, LF_FACESIZE - 1);
  HDC screen = ::GetDC(nullptr);
  bool found = false;
  ::EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, screen);
  return found;
}

// "MS Sans Serif" is a bitmap font drawn for 96 and 120 dots per inch; at any other
// scale the system would stretch it, and the TrueType design of the same metrics is
// asked for instead, where the system has it (Windows does; Wine has neither, or only
// a scalable one of the old name).
std::string FaceAt(const std::string& family, UINT dpi) {
  static const bool trueType = Installed(L"Microsoft Sans Serif");
  if (family == "MS Sans Serif" && dpi != 96 && dpi != 120 && trueType) {
    return "Microsoft Sans Serif";
  }
  return family;
}

struct MadeFont {
  FontSpec font;
  UINT dpi;
  HFONT handle;
};

bool SameFont(const FontSpec& a, const FontSpec& b) {
  return a.family == b.family && a.height == b.height && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.charset == b.charset;
}

}  // namespace

HFONT MakeFont(const FontSpec& font, UINT dpi) {
  static std::vector<MadeFont> made;  // fonts live as long as the windows that use them
  for (const MadeFont& m : made) {
    if (m.dpi == dpi && SameFont(m.font, font)) return m.handle;
  }
  BYTE charset = font.charset == Charset::Ansi       ? ANSI_CHARSET
                 : font.charset == Charset::Cyrillic ? RUSSIAN_CHARSET
                                                     : DEFAULT_CHARSET;
  HFONT handle = ::CreateFontW(Scale(font.height, dpi), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL,
                               font.italic, font.underline, FALSE, charset, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               FromUtf8(FaceAt(font.family, dpi)).c_str());
  made.push_back({font, dpi, handle});
  return handle;
}

}  // namespace ui::win32
