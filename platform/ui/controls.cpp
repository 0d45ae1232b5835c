#include "platform/ui/controls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <limits>

#include "platform/ui/text.h"

namespace platform::ui {

Edit::Edit(QWidget* parent) : QLineEdit(parent) {
  // The default limit of 32767 characters would cut long names.
  setMaxLength(std::numeric_limits<int>::max());
}

void Edit::SetText(const std::string& bytes) {
  bytes_ = bytes;
  setText(ToText(bytes));
  // What the edit holds, which is what an unedited text will be compared with.
  shown_ = text();
}

std::string Edit::Text() const {
  const QString current = text();
  if (current == shown_) return bytes_;
  return ToBytes(current);
}

Label::Label(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(false);
  setFocusPolicy(Qt::NoFocus);
}

void Label::SetText(const std::string& bytes) {
  setText(ToText(bytes));
  KeepInkInside();
}

void Label::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) KeepInkInside();
}

void Label::KeepInkInside() {
  const int left = QFontMetrics(font()).tightBoundingRect(text()).left();
  setIndent(left < 0 ? -left : 0);
}

Button::Button(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
}

Bevel::Bevel(QWidget* parent, Style style) : QWidget(parent), style_(style) {
  setFocusPolicy(Qt::NoFocus);
}

void Bevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor light = palette().color(QPalette::Light);
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor topLeft = style_ == Style::Raised ? light : shadow;
  const QColor bottomRight = style_ == Style::Raised ? shadow : light;
  const int right = width() - 1;
  const int bottom = height() - 1;
  painter.setPen(topLeft);
  painter.drawLine(0, bottom, 0, 0);
  painter.drawLine(0, 0, right, 0);
  // Drawn last, so a one-pixel bevel shows the shadow colour but for its first pixel.
  painter.setPen(bottomRight);
  painter.drawLine(right, 0, right, bottom);
  painter.drawLine(right, bottom, 1, bottom);
}

}  // namespace platform::ui
