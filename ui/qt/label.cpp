/*
 * Places plain-text labels whose glyphs are not cut off at the left edge. New text and a changed
 * font both lead to the same measurement, which sets the indent afresh, so the two cannot drift
 * apart.
 */
#include <QEvent>
#include <QFontMetrics>

#include "ui/qt/fonts.h"
#include "ui/qt/text.h"
#include "ui/qt/widgets.h"

namespace ui {

Label::Label(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Label::~Label() = default;

void Label::SetText(const std::string& bytes) { impl_->widget->SetBytes(bytes); }

// The edit becomes the label's buddy, which takes the focus when the label's mnemonic is pressed.
// It must not be null, as it is dereferenced here.
void Label::SetFocusControl(Edit* edit) { impl_->widget->setBuddy(edit->Internals().widget); }

Label* Form::AddLabel(const char* name, Bounds bounds, const std::string& text) {
  auto* widget = qt::PlaceControl<qt::TextLabel>(*impl_, name, bounds);
  widget->SetBytes(text);
  return Keep<Label>(std::make_unique<Label::Impl>(widget));
}

Label* Form::AddLabel(const char* name, Bounds bounds, const std::string& text,
                      const FontSpec& font) {
  auto* widget = qt::PlaceControl<qt::TextLabel>(*impl_, name, bounds);
  // The font first: the text is then measured once, in the font it is drawn in.
  widget->setFont(qt::MakeFont(font));
  qt::SetTextColor(widget, font.color, {QPalette::WindowText});
  widget->SetBytes(text);
  return Keep<Label>(std::make_unique<Label::Impl>(widget));
}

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
  // This also covers a font inherited from the form's client widget when that one changes.
  if (event->type() == QEvent::FontChange) KeepInkInside();
}

void TextLabel::KeepInkInside() {
  // A slanted or swashed first letter can reach left of the origin: a left of -2 gives an indent
  // of 2, while 0 or more gives none.
  const int left = QFontMetrics(font()).tightBoundingRect(text()).left();
  setIndent(left < 0 ? -left : 0);
}

}  // namespace qt
}  // namespace ui
