#include "ui/qt/widgets.h"

namespace platform::ui {

MenuItem::MenuItem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MenuItem::~MenuItem() = default;

void MenuItem::Click() { impl_->action->trigger(); }

}  // namespace platform::ui
