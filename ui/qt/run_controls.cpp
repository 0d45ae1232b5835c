// The Qt backend's part of the controls shown as they behave during a run
// (Form::ShowRunGoingOn). Qt moves the focus off a widget being disabled by itself, to the
// next one in the tab chain; once the run has ended, the widget that had it has it again.
#include "ui/common/run_aside.h"
#include "ui/qt/widgets.h"

namespace ui::common {

void ShowEnabled(Button& button, bool enabled) { button.Internals().widget->setEnabled(enabled); }

void ShowEnabled(MenuItem& item, bool enabled) { item.Internals().action->setEnabled(enabled); }

void ShowReadOnly(Edit& edit, bool readOnly) { edit.Internals().widget->setReadOnly(readOnly); }

void KeepFocus(Form& form) {
  // A window's focus widget is the one that has the focus while it is active, and the
  // one that gets it when it is next activated.
  form.Internals().focusBeforeRun = form.Internals().window->focusWidget();
}

void PlaceFocus(Form& form, bool going) {
  if (going) return;
  Form::Impl& impl = form.Internals();
  QWidget* kept = impl.focusBeforeRun;
  impl.focusBeforeRun = nullptr;
  if (kept != nullptr && impl.window->focusWidget() != kept) kept->setFocus(Qt::OtherFocusReason);
}

}  // namespace ui::common
