#include <QEvent>
#include <QFontMetrics>

#include "ui/qt/text.h"
#include "ui/qt/widgets.h"

namespace platform::ui {

Label::Label(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Label::~Label() = default;

void Label::SetText(const std::string& bytes) { impl_->widget->SetBytes(bytes); }

void Label::SetFocusControl(Edit* edit) { impl_->widget->setBuddy(edit->Internals().widget); }

namespace qt {

TextLabel::TextLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setWordWrap(false);
  setFocusPolicy(Qt::NoFocus);
}

void TextLabel::SetBytes(const std::string& bytes) {
  setText(ToText(bytes));
  KeepInkInside();
}

void TextLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) KeepInkInside();
}

void TextLabel::KeepInkInside() {
  const int left = QFontMetrics(font()).tightBoundingRect(text()).left();
  setIndent(left < 0 ? -left : 0);
}

}  // namespace qt
}  // namespace platform::ui
