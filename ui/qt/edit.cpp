#include <limits>

#include "ui/qt/text.h"
#include "ui/qt/widgets.h"

namespace ui {

Edit::Edit(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Edit::~Edit() = default;

void Edit::SetText(const std::string& bytes) { impl_->widget->SetBytes(bytes); }

std::string Edit::Text() const { return impl_->widget->Bytes(); }

Edit* Form::AddEdit(const char* name, Bounds bounds, int tabOrder, const std::string& hint) {
  auto* widget = qt::PlaceControl<qt::LineEdit>(*impl_, name, bounds);
  if (!hint.empty()) widget->setToolTip(qt::ToText(hint));
  impl_->tabOrder.Add(tabOrder, widget);
  return Keep<Edit>(std::make_unique<Edit::Impl>(widget));
}

namespace qt {

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {
  // The default limit of 32767 characters would cut long names.
  setMaxLength(std::numeric_limits<int>::max());
}

void LineEdit::SetBytes(const std::string& bytes) {
  bytes_ = bytes;
  setText(ToText(bytes));
  // What the edit holds, which is what an unedited text will be compared with.
  shown_ = text();
}

std::string LineEdit::Bytes() const {
  const QString current = text();
  if (current == shown_) return bytes_;
  return ToBytes(current);
}

}  // namespace qt
}  // namespace ui
