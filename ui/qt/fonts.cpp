#include "ui/qt/fonts.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>
#include <array>
#include <string_view>

namespace ui::qt {

namespace {

struct SubstituteRow {
  std::string_view family;
  Substitute substitute;
};

// The bitmap "MS Sans Serif" is a little narrower than Liberation Sans, whose labels
// would overflow their boxes by a pixel or two; Impact is a heavy condensed face, for
// which a squeezed Liberation Sans Bold keeps its look and width.
const std::array<SubstituteRow, 4> kSubstitutes = {{
    {"MS Sans Serif", {"Liberation Sans", QFont::Normal, 97}},
    {"Times New Roman", {"Liberation Serif", QFont::Normal, QFont::Unstretched}},
    {"Comic Sans MS", {"Comic Neue", QFont::Normal, QFont::Unstretched}},
    {"Impact", {"Liberation Sans", QFont::Bold, 78}},
}};

QColor SystemQColor(SystemColor color) {
  const QPalette palette = QGuiApplication::palette();
  switch (color) {
    case SystemColor::ButtonFace:
      return palette.color(QPalette::Active, QPalette::Button);
    case SystemColor::InactiveBorder:
      return palette.color(QPalette::Inactive, QPalette::Window);
    case SystemColor::WindowText:
      return palette.color(QPalette::Active, QPalette::WindowText);
  }
  return palette.color(QPalette::Window);
}

}  // namespace

QColor ToQColor(Color color) {
  if (color.IsSystem()) return SystemQColor(color.System());
  return QColor(color.Red(), color.Green(), color.Blue());
}

Substitute SubstituteFor(const std::string& family) {
  for (const SubstituteRow& row : kSubstitutes) {
    if (row.family == family) return row.substitute;
  }
  return {QString::fromStdString(family), QFont::Normal, QFont::Unstretched};
}

QFont MakeFont(const FontSpec& wanted) {
  const Substitute substitute = SubstituteFor(wanted.family);
  QFont font(substitute.family);
  // Positive heights (cell heights) are not used by the forms; treat them as pixels too.
  font.setPixelSize(wanted.height < 0 ? -wanted.height : wanted.height);
  font.setWeight(wanted.bold ? QFont::Bold : substitute.weight);
  font.setItalic(wanted.italic);
  font.setUnderline(wanted.underline);
  font.setStretch(substitute.stretch);
  return font;
}

void SetTextColor(QWidget* widget, Color color, std::initializer_list<QPalette::ColorRole> roles) {
  QPalette palette = widget->palette();
  for (QPalette::ColorRole role : roles) {
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, role, ToQColor(color));
    }
  }
  widget->setPalette(palette);
}

}  // namespace ui::qt
