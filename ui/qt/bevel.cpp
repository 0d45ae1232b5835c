/*
 * Draws a one-pixel edge around a widget in the palette's light and dark colours, light at the top
 * and left when raised and dark there otherwise.
 */
#include <QPainter>

#include "ui/qt/widgets.h"

namespace ui {

Bevel::Bevel(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Bevel::~Bevel() = default;

Bevel* Form::AddBevel(const char* name, Bounds bounds, BevelStyle style) {
  auto* widget = qt::PlaceControl<qt::BevelLine>(*impl_, name, bounds, style);
  return Keep<Bevel>(std::make_unique<Bevel::Impl>(widget));
}

namespace qt {

BevelLine::BevelLine(QWidget* parent, BevelStyle style) : QWidget(parent), style_(style) {
  setFocusPolicy(Qt::NoFocus);
}

void BevelLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor light = palette().color(QPalette::Light);
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor topLeft = style_ == BevelStyle::Raised ? light : shadow;
  const QColor bottomRight = style_ == BevelStyle::Raised ? shadow : light;
  // drawLine includes both end points, so a width of 10 is drawn from column 0 to 9.
  const int right = width() - 1;
  const int bottom = height() - 1;
  painter.setPen(topLeft);
  painter.drawLine(0, bottom, 0, 0);
  painter.drawLine(0, 0, right, 0);
  // Drawn last, so a one-pixel bevel shows the shadow colour but for its first pixel.
  painter.setPen(bottomRight);
  painter.drawLine(right, 0, right, bottom);
  // Stops at column 1, so the bottom left corner keeps the colour of the left edge.
  painter.drawLine(right, bottom, 1, bottom);
}

}  // namespace qt
}  // namespace ui
