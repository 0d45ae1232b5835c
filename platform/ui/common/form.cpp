// The form's part that is the same over every window backend; the backend supplies the
// rest of platform/ui/form.h and Form::NameOpenDialog.
#include "platform/ui/form.h"

#include "platform/ui/open_dialog.h"

namespace platform::ui {

OpenDialog* Form::AddOpenDialog(const char* name) {
  OpenDialog* dialog = Keep<OpenDialog>();
  NameOpenDialog(*dialog, name);
  return dialog;
}

}  // namespace platform::ui
