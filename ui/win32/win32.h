// The Win32 controls behind the form API, and the insides of its handles. Only this
// backend and its tests include this header.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/common/tab_order.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/open_dialog.h"
#include "ui/types.h"

namespace ui::win32 {

// The forms' own texts (captions, labels, hints) and the error box's messages are UTF-8.
std::wstring FromUtf8(const std::string& text);
std::string ToUtf8(const std::wstring& text);
// Field texts and file names are bytes in the ANSI code page. ToAnsi refuses a text with
// a character the code page lacks (platform::Error), never making it another text.
std::wstring FromAnsi(const std::string& bytes);
std::string ToAnsi(const std::wstring& text);

// The window text of a window, whole.
std::wstring WindowText(HWND window);

// The property of an edit that holds the label naming it (Label::SetFocusControl), until
// the form puts the label just before the edit in the z-order (FinishControls).
inline constexpr wchar_t kNamingLabel[] = L"TambletNamingLabel";

// The design's numbers are pixels at this many dots per inch; a window shows them
// scaled to its own (scale.cpp makes every size the backend gives a window).
constexpr int kDesignDpi = 96;
// A design number at dpi, rounded as the system rounds (MulDiv).
int Scale(int design, UINT dpi);
// A design rectangle at dpi: its edges scaled, so that the design's gaps are kept.
Bounds Scale(Bounds design, UINT dpi);
// The dots per inch the window is shown at (the system's where windows have no own).
UINT DpiOf(HWND window);
// What the window's frame, caption and menu bar add to its inside at dpi, as the system
// draws them for its style.
SIZE FrameSize(HWND window, UINT dpi);
// The system's title bar, menu and message box metrics at dpi.
NONCLIENTMETRICSW NonClientMetrics(UINT dpi);

// The system's index (COLOR_BTNFACE, ...) of a system colour the design names.
int SystemColorIndex(SystemColor color);
COLORREF ToColorRef(Color color);
// A font of the design by name, pixel height at 96 dpi, style and character set, made
// for dpi; the backend keeps every font it made until the program ends, and makes each
// once.
HFONT MakeFont(const FontSpec& font, UINT dpi);

// The window class of the forms, named after the program (its ProgramIdentity name and
// "Form"): registered by the application object, before any form is made.
void RegisterFormClass(const std::wstring& name);
const wchar_t* FormClass();

// Narrows a label's font when its text would not fit the box (see label.cpp).
void FitLabelText(Label::Impl& label);

// Runs the handler of a control or menu item of a form's window, by its command id;
// false when the id has none.
bool RunCommand(HWND form, WORD id);

// Makes focused, the control of form that a key is for, its default push button when it
// is a push button, and every other push button of form an ordinary one, so that Enter,
// which the dialog manager gives to the default push button, presses the focused button
// and no other. The dialog manager does this itself only when Tab moves the focus; the
// focus set at the start, given back when a window or a box closes, or moved by a click,
// leaves the button that has it ordinary.
void DefaultToFocusedButton(HWND form, HWND focused);

// Shows the application's message box: task-modal, with icon (MB_ICONSTOP for the error
// box, MB_ICONWARNING for a warning) and OK, at least as wide as its caption needs;
// returns when it is closed.
void ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT icon);

// Handles one message of the event loop as the forms expect: the dialog keys, then the
// window's own procedure.
void Dispatch(MSG& message);

// A long run's messages to the owner window (its end, its progress timer) and the shell's
// "TaskbarButtonCreated", which makes the taskbar object its progress goes to; false for
// any other message.
bool HandleRunMessage(UINT message, WPARAM wParam);
// Lets the taskbar object go, before COM is closed.
void ReleaseTaskbar();
// Whether the wait cursor is to show over the forms (WaitCursor).
bool WaitCursorShown();

// The hidden owner window of every form: its title names the program on the taskbar.
HWND OwnerWindow();
// Every form's window, to disable them while a modal dialog is shown.
std::vector<HWND> FormWindows();

// While it lives, every enabled form but owner is disabled: the system's modal windows
// disable only their owner, and the program's are modal to the whole application.
class OtherFormsDisabled {
 public:
  explicit OtherFormsDisabled(HWND owner);
  ~OtherFormsDisabled();
  OtherFormsDisabled(const OtherFormsDisabled&) = delete;
  OtherFormsDisabled& operator=(const OtherFormsDisabled&) = delete;

 private:
  std::vector<HWND> disabled_;
};

}  // namespace ui::win32

namespace ui {

struct Label::Impl {
  HWND window;
  std::optional<FontSpec> ownFont;  // the label's own font in the design, if it has one
  HFONT font = nullptr;             // the design's font at the form's scale
  HFONT fitted = nullptr;           // a narrowed one that the text fits, when the design's is wider
  COLORREF color = 0;
  bool ownColor = false;
};

struct Edit::Impl {
  HWND window;
  std::string bytes;   // the bytes last set
  std::wstring shown;  // what the control held once they were set
};

struct Button::Impl {
  HWND window;
};

struct Bevel::Impl {
  HWND window;
};

struct MenuItem::Impl {
  HWND form;
  HMENU menu;  // the menu the item lies in, or the menu a top-level item opens
  WORD id;     // 0 for a top-level item and a separator
};

struct OpenDialog::Impl {
  std::string fileName;  // the last confirmed full name, as ANSI bytes
};

struct Form::Impl {
  // A control and its place in the design, at 96 dpi.
  struct Placed {
    HWND control;
    Bounds bounds;
  };

  HWND window = nullptr;
  HWND tooltip = nullptr;
  HMENU menuBar = nullptr;
  HBRUSH background = nullptr;
  HBRUSH ownBrush = nullptr;         // the background when the form made it (an RGB colour)
  UINT dpi = win32::kDesignDpi;      // the scale the window is laid out at
  std::optional<Bounds> bounds;      // the design's place and outer size, at 96 dpi
  std::optional<FontSpec> fontSpec;  // the design's font of the controls
  HFONT font = nullptr;              // ... made at the window's scale
  COLORREF textColor = 0;
  bool main = false;
  WORD nextId = 100;     // command ids of controls and menu items
  SIZE contents{0, 0};   // the controls' extent in the design, at 96 dpi
  POINT scrolled{0, 0};  // in pixels at the window's scale
  std::vector<Placed> placed;
  HWND lastFocus = nullptr;
  HWND focusBeforeRun = nullptr;  // while a run goes on: the control to give the focus back to
  common::TabOrder<HWND> tabOrder;
  std::vector<std::pair<WORD, std::function<void()>>> commands;
  std::vector<Label*> labels;
};

}  // namespace ui

namespace ui::win32 {

// Creates a control of form (each control's file makes its own: label.cpp, edit.cpp, ...)
// at its design place at the form's scale, in the form's font, and makes the contents at
// least as large; the form lays it out again when its scale changes.
HWND PlaceControl(Form::Impl& form, const wchar_t* windowClass, DWORD style, Bounds bounds,
                  const std::wstring& text, WORD id, DWORD exStyle = 0);

}  // namespace ui::win32
