#include "platform/ui/win32/win32.h"

namespace platform::ui {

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

}  // namespace platform::ui
