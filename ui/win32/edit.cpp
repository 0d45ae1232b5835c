// windows.h first: the common-control headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "ui/win32/win32.h"

namespace ui {

Edit::Edit(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Edit::~Edit() = default;

// Field texts are bytes in the ANSI code page; a byte the code page has no character for
// still comes back as it was set while the user leaves the text alone.
void Edit::SetText(const std::string& bytes) {
  impl_->bytes = bytes;
  ::SetWindowTextW(impl_->window, win32::FromAnsi(bytes).c_str());
  // What the control holds, which is what an unedited text will be compared with: a
  // window text ends at its first zero.
  impl_->shown = win32::WindowText(impl_->window);
}

std::string Edit::Text() const {
  const std::wstring text = win32::WindowText(impl_->window);
  return text == impl_->shown ? impl_->bytes : win32::ToAnsi(text);
}

Edit* Form::AddEdit(const char*, Bounds bounds, int tabOrder, const std::string& hint) {
  auto impl = std::make_unique<Edit::Impl>();
  impl->window = win32::PlaceControl(*impl_, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, bounds, L"",
                                     impl_->nextId++, WS_EX_CLIENTEDGE);
  // No limit to what the user types or pastes: the system's default would cut long names.
  ::SendMessageW(impl->window, EM_LIMITTEXT, 0, 0);
  // The hint shows in the form's tooltip window while the pointer rests on the edit.
  if (!hint.empty()) {
    std::wstring text = win32::FromUtf8(hint);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = impl_->window;
    tool.uId = reinterpret_cast<UINT_PTR>(impl->window);
    tool.lpszText = text.data();
    ::SendMessageW(impl_->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  impl_->tabOrder.Add(tabOrder, impl->window);
  return Keep<Edit>(std::move(impl));
}

}  // namespace ui
