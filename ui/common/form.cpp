// The form's part that is the same over every window backend; the backend supplies the
// rest of ui/form.h and Form::NameOpenDialog.
#include "ui/form.h"

#include "ui/common/run_aside.h"
#include "ui/open_dialog.h"

namespace ui {

OpenDialog* Form::AddOpenDialog(const char* name) {
  OpenDialog* dialog = Keep<OpenDialog>();
  NameOpenDialog(*dialog, name);
  return dialog;
}

// What does nothing during a run looks so: the handlers added with DuringRun::Ignored
// start nothing, and the run reads the edits' texts only before it starts.
void Form::ShowRunGoingOn(bool going) {
  if (going) common::KeepFocus(*this);
  for (const auto& part : components_) {
    if (auto* edit = dynamic_cast<Edit*>(part.get())) common::ShowReadOnly(*edit, going);
  }
  for (Button* button : idleDuringRun_.buttons) common::ShowEnabled(*button, !going);
  for (MenuItem* item : idleDuringRun_.items) common::ShowEnabled(*item, !going);
  common::PlaceFocus(*this, going);
}

}  // namespace ui
