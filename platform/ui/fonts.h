// Fonts and colours as the forms name them, and what stands in for them here.
//
// The forms name fonts by the family, pixel height, style and colour they were drawn
// with. None of those families is installed on a Linux desktop, and fontconfig's own
// fallback for a missing family can be a symbol font; so each family named by a form has
// an explicit substitute from the Liberation, DejaVu and Comic Neue packages, with a
// horizontal stretch where the substitute is wider than the original, so that every
// label's text still fits the box it was laid out for.
#pragma once

#include <QColor>
#include <QFont>
#include <string>

namespace platform::ui {

// The character set a font was chosen for. The substitutes are Unicode fonts that hold
// both Latin and Cyrillic glyphs, so the set does not change the font; it is kept so a
// form reads as it was designed.
enum class Charset { Default, Ansi, Cyrillic };

struct FontSpec {
  std::string family;  // as the form names it, e.g. "MS Sans Serif"
  int height = -11;    // negative: the character height in pixels at 96 dpi (-11 is 11 px)
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color = Qt::black;
  Charset charset = Charset::Default;
};

// The installed font that stands in for a family: its family name, weight and stretch.
struct Substitute {
  QString family;
  QFont::Weight weight = QFont::Normal;  // the weight used when the form asks for normal
  int stretch = QFont::Unstretched;
};

// The system colours the forms name, taken from the desktop's palette.
enum class SystemColor {
  ButtonFace,      // the face of push buttons
  InactiveBorder,  // the frame of an inactive window: the inactive window background here
  WindowText,      // the text of windows
};
QColor ColorOf(SystemColor color);

// The substitute for a family the forms name; an unknown family is used as it is.
Substitute SubstituteFor(const std::string& family);

// The font asked for: the substitute family at the pixel height, weight, italic
// and underline. The colour is not part of a QFont; the forms put it in the control's
// palette.
QFont MakeFont(const FontSpec& wanted);

}  // namespace platform::ui
