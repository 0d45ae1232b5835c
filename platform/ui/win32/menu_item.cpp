#include "platform/ui/win32/win32.h"

namespace platform::ui {

MenuItem::MenuItem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MenuItem::~MenuItem() = default;

// As the menu does: the item's command id goes to its form, which runs the handler the id
// routes to. A top-level item and a separator have none.
void MenuItem::Click() {
  if (impl_->id != 0) ::SendMessageW(impl_->form, WM_COMMAND, MAKEWPARAM(impl_->id, 0), 0);
}

}  // namespace platform::ui
