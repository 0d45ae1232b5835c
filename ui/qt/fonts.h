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
#include <QPalette>
#include <initializer_list>
#include <string>

#include "ui/types.h"

class QWidget;

namespace ui::qt {

// The installed font that stands in for a family: its family name, weight and stretch.
struct Substitute {
  QString family;
  QFont::Weight weight = QFont::Normal;  // the weight used when the form asks for normal
  int stretch = QFont::Unstretched;
};

// The substitute for a family the forms name; an unknown family is used as it is.
Substitute SubstituteFor(const std::string& family);

// The font asked for: the substitute family at the pixel height, weight, italic
// and underline. The colour is not part of a QFont; the forms put it in the control's
// palette.
QFont MakeFont(const FontSpec& wanted);

// The colour: an RGB value as it is, a system colour from the desktop's palette.
QColor ToQColor(Color color);

// The text of an enabled control, in an active window or not; a disabled one keeps the
// style's greyed text, so that a control that does nothing (during a run) looks it.
void SetTextColor(QWidget* widget, Color color, std::initializer_list<QPalette::ColorRole> roles);

}  // namespace ui::qt
