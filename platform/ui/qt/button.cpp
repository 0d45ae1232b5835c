#include "platform/ui/qt/widgets.h"

namespace platform::ui {

Button::Button(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Button::~Button() = default;

void Button::Click() { impl_->widget->click(); }

namespace qt {

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setDefault(false);
}

}  // namespace qt
}  // namespace platform::ui
