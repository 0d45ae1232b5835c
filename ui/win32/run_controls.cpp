// The Win32 backend's part of the controls shown as they behave during a run
// (Form::ShowRunGoingOn). A control that is disabled with the focus keeps no focus that
// keys reach, so the focus moves to the next tab stop that takes it, as the dialog keys
// would move it; once the run has ended, the control that had it has it again. A form
// that is not active is given it through the control it activates with (lastFocus).
#include "ui/common/run_aside.h"
#include "ui/win32/win32.h"

namespace ui::common {

void ShowEnabled(Button& button, bool enabled) {
  ::EnableWindow(button.Internals().window, enabled ? TRUE : FALSE);
}

void ShowEnabled(MenuItem& item, bool enabled) {
  const MenuItem::Impl& impl = item.Internals();
  ::EnableMenuItem(impl.menu, impl.id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void ShowReadOnly(Edit& edit, bool readOnly) {
  ::SendMessageW(edit.Internals().window, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void KeepFocus(Form& form) {
  Form::Impl& impl = form.Internals();
  HWND focus = ::GetFocus();
  impl.focusBeforeRun = focus != nullptr && ::IsChild(impl.window, focus) ? focus : impl.lastFocus;
}

namespace {

void Focus(Form::Impl& impl, HWND control) {
  impl.lastFocus = control;
  if (::GetActiveWindow() == impl.window) ::SetFocus(control);
}

}  // namespace

void PlaceFocus(Form& form, bool going) {
  Form::Impl& impl = form.Internals();
  HWND kept = impl.focusBeforeRun;
  if (kept == nullptr) return;
  if (!going) {
    impl.focusBeforeRun = nullptr;
    Focus(impl, kept);
    return;
  }
  if (::IsWindowEnabled(kept)) return;
  HWND next = ::GetNextDlgTabItem(impl.window, kept, FALSE);
  if (next != nullptr && next != kept && ::IsWindowEnabled(next)) Focus(impl, next);
}

}  // namespace ui::common
