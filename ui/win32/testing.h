// What the tests of the Win32 backend reach beyond what the program uses: the windows
// behind the handles, the error box's and a warning's texts, and the calls made to the
// program's taskbar button. Only tests include this header, and the files that implement
// it (the layer check holds the rest of the program to that).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/win32/win32.h"

namespace ui::win32 {

// The window of a form or control.
inline HWND Window(const Form* form) { return form->Internals().window; }
inline HWND Window(const Label* label) { return label->Internals().window; }
inline HWND Window(const Edit* edit) { return edit->Internals().window; }
inline HWND Window(const Button* button) { return button->Internals().window; }
inline HWND Window(const Bevel* bevel) { return bevel->Internals().window; }

// Where the error box's and a warning's text go instead of a box, while set: the caption
// and the text as UTF-8.
using ErrorBoxHook = std::function<void(const std::string& caption, const std::string& text)>;
void SetErrorBoxHook(ErrorBoxHook hook);

// Each call made to the program's taskbar button, told to the hook while it is set before
// it goes to the button: "state none", "state indeterminate", "state normal", "state
// error", "value DONE of TOTAL". Made whether or not the shell has made the button.
using TaskbarHook = std::function<void(const std::string& call)>;
void SetTaskbarHook(TaskbarHook hook);
// Whether the calls reach a taskbar object: the shell told the owner window that it has
// made the program's button ("TaskbarButtonCreated").
bool TaskbarButtonReady();

}  // namespace ui::win32
