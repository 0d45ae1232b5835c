// What the form contract suite needs of a window backend beyond the form API: reading
// what its windows show and doing what a user does, through the backend's own
// controls. Each backend implements it once (backend_qt.cpp, backend_win32.cpp); the
// suite itself (form_contract_test.cpp) names no backend.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/types.h"

namespace contract {

using ui::Bounds;
using ui::Button;
using ui::Component;
using ui::Edit;
using ui::Form;
using ui::MenuItem;

// A control's place and size in its window's inside, in pixels at 96 dpi.
Bounds PlaceOf(const Component& control);
// A window's outer bounds (frame included, where the desktop reports one), at 96 dpi.
Bounds OuterOf(const Form& form);
std::string CaptionOf(const Form& form);
// The text a label or a button shows.
std::string TextOf(const Component& control);
// The hint the control shows while the mouse rests on it; empty when it has none.
std::string HintOf(const Component& control);
// The text the edit shows, in the program's encoding of text: what Edit::Text gives once
// the user has changed it.
std::string ShownText(const Edit& edit);
bool IsTabStop(const Component& control);
bool HasFocus(const Component& control);
// Whether the window takes input (a modal window disables the others).
bool IsEnabled(const Form& form);
bool IsActive(const Form& form);

// Shows the window and makes it the active one, as a user's click on it does.
void Activate(Form& form);
// Gives the control the keyboard focus.
void Focus(const Component& control);
// Presses Tab in the active window and returns once the window has handled it.
void PressTab();
// Clicks the button with the mouse.
void Click(const Button& button);
// Chooses the menu command as the menu does.
void Choose(const MenuItem& item);
// Puts text (UTF-8) in at the end of the edit's text, as a user's paste does.
void PasteAtEnd(const Edit& edit, const std::string& text);

// Runs step once the event loop (the application's or a modal window's) runs next, after
// at least milliseconds.
void Later(int milliseconds, std::function<void()> step);

// Runs events until condition holds, up to 5 s; whether it came to hold. For what a
// backend does once the events a step left behind are handled.
bool Eventually(const std::function<bool()>& condition);

// What the error box showed, read while it was up; then dismissed with its OK.
struct BoxSeen {
  bool shown = false;
  std::string caption;
  std::string text;
  bool stopIcon = false;
  int buttons = 0;  // the push buttons it has
  bool okButton = false;
};
// Arranges for the next error box to be read into seen, whileShown to run while it is
// up, and the box to be dismissed with OK.
void WhenBoxShown(BoxSeen& seen, std::function<void()> whileShown = {});

// Runs act, reading every error box shown meanwhile and dismissing it with OK; the
// boxes' texts.
std::vector<std::string> BoxesWhile(const std::function<void()>& act);

// What the open-file dialog showed; then cancelled.
struct DialogSeen {
  bool shown = false;
  std::string title;
  std::vector<std::string> filters;  // the descriptions of its entries
  int selected = 0;                  // the entry shown, 1 for the first
  bool readOnlyBox = false;          // a read-only check box is shown
  bool resizable = false;
};
// Arranges for the next open-file dialog to be read into seen, whileShown to run while
// it is up, and the dialog to be cancelled.
void WhenDialogShown(DialogSeen& seen, std::function<void()> whileShown = {});

}  // namespace contract
