#include "platform/ui/application.h"
#include "platform/ui/win32/win32.h"

namespace platform::ui {

Button::Button(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Button::~Button() = default;

void Button::Click() { Application::Instance().Call(impl_->onClick); }

}  // namespace platform::ui
