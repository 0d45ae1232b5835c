#include "ui/win32/win32.h"

namespace ui {

MenuItem::MenuItem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MenuItem::~MenuItem() = default;

// As the menu does: the item's command id goes to its form, which runs the handler the id
// routes to. A top-level item and a separator have none.
void MenuItem::Click() {
  if (impl_->id != 0) ::SendMessageW(impl_->form, WM_COMMAND, MAKEWPARAM(impl_->id, 0), 0);
}

// A top-level item of the form's menu bar, which the first one makes, and the menu it
// opens.
MenuItem* Form::AddMenu(const char*, const std::string& text) {
  if (impl_->menuBar == nullptr) {
    impl_->menuBar = ::CreateMenu();
    ::SetMenu(impl_->window, impl_->menuBar);
  }
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(impl_->menuBar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu),
                win32::FromUtf8(text).c_str());
  ::DrawMenuBar(impl_->window);
  auto impl = std::make_unique<MenuItem::Impl>(MenuItem::Impl{impl_->window, menu, 0});
  return Keep<MenuItem>(std::move(impl));
}

MenuItem* Form::AddBoundMenuItem(MenuItem* menu, const char*, const std::string& text,
                                 Handler onClick) {
  WORD id = impl_->nextId++;
  HMENU popup = menu->Internals().menu;
  ::AppendMenuW(popup, MF_STRING, id, win32::FromUtf8(text).c_str());
  impl_->commands.emplace_back(id, std::move(onClick));
  auto impl = std::make_unique<MenuItem::Impl>(MenuItem::Impl{impl_->window, popup, id});
  return Keep<MenuItem>(std::move(impl));
}

MenuItem* Form::AddMenuSeparator(MenuItem* menu, const char*) {
  HMENU popup = menu->Internals().menu;
  ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  auto impl = std::make_unique<MenuItem::Impl>(MenuItem::Impl{impl_->window, popup, 0});
  return Keep<MenuItem>(std::move(impl));
}

}  // namespace ui
