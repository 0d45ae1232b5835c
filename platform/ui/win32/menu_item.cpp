/*
 * Runs a menu item's handler from code, through Application's Call as RunCommand does.
 */
#include "platform/ui/application.h"
#include "platform/ui/win32/win32.h"

namespace platform::ui {

MenuItem::MenuItem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MenuItem::~MenuItem() = default;

void MenuItem::Click() {
  // Submenus and separators hold a null handler.
  if (impl_->onClick) Application::Instance().Call(impl_->onClick);
}

}  // namespace platform::ui
