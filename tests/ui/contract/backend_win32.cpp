// The contract suite's reading and driving of the Win32 backend: the controls' own
// windows, the messages a user's actions send, and the modal windows read from inside
// the message loop they run.
#include <gtest/gtest.h>
// windows.h first: the common-dialog header builds on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
// clang-format on

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/contract/backend.h"
#include "tests/ui/win32/started_windows.h"
#include "ui/application.h"
#include "ui/win32/testing.h"
#include "ui/win32/win32.h"

namespace contract {
namespace {

using ui::win32::FromUtf8;
using ui::win32::ToAnsi;
using ui::win32::ToUtf8;
using ui::win32::Window;
using ui::win32::WindowText;
using win32_test::ShownDialog;
using win32_test::WhenADialogIsShown;
using win32_test::WindowOf;

// A rectangle of the window's scale in pixels at 96 dpi.
Bounds AtDesign(const RECT& r, HWND window) {
  // At 144 dpi, with the design at 96, a left edge of 60 pixels comes back as 40; MulDiv rounds to
  // the nearest whole number.
  const int dpi = static_cast<int>(ui::win32::DpiOf(window));
  const auto back = [dpi](LONG v) { return ::MulDiv(v, ui::win32::kDesignDpi, dpi); };
  // Width and height are scaled from the pixel size, not taken as the difference of two scaled
  // edges, so rounding can't make a size depend on position. At 144 dpi, edges 2 and 4 would scale
  // to 1 and 3, a width of 2, while the 2 pixels themselves scale to 1.
  return {back(r.left), back(r.top), back(r.right - r.left), back(r.bottom - r.top)};
}

// Steps waiting for Later's timers, by timer id. The timer callback captures nothing, so the id it
// is handed is its one way to its step.
std::map<UINT_PTR, std::function<void()>>& Pending() {
  static std::map<UINT_PTR, std::function<void()>> pending;
  return pending;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[32] = {};
  ::GetClassNameW(window, name, 32);
  return name;
}

}  // namespace

Bounds PlaceOf(const Component& control) {
  HWND window = WindowOf(control);
  // The window's rectangle comes in screen coordinates; mapping its two corners into the parent's
  // client area gives the place the design states.
  RECT r;
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return AtDesign(r, window);
}

Bounds OuterOf(const Form& form) {
  // Left in screen coordinates, frame and caption included.
  RECT r;
  ::GetWindowRect(Window(&form), &r);
  return AtDesign(r, Window(&form));
}

std::string CaptionOf(const Form& form) { return ToUtf8(WindowText(Window(&form))); }

std::string TextOf(const Component& control) { return ToUtf8(WindowText(WindowOf(control))); }

// The tool of the form's tooltip window (the one the form owns) that is the control.
std::string HintOf(const Component& control) {
  HWND window = WindowOf(control);
  // Carries the form in and the tooltip out through the enumeration's LPARAM, since the callback
  // can't capture.
  struct Search {
    HWND form;
    HWND tooltip;
  } search{::GetParent(window), nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND candidate, LPARAM found) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(found);
        // Class and owner must both match: the thread may have tooltips that belong to other
        // forms.
        if (ClassOf(candidate) != TOOLTIPS_CLASSW || ::GetWindow(candidate, GW_OWNER) != s.form) {
          return TRUE;
        }
        s.tooltip = candidate;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  // A form with no tooltip window reads as an empty hint.
  if (search.tooltip == nullptr) return {};
  std::wstring text(1024, L'\0');  // the longest text a tool gives back
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = search.form;
  tool.uId = reinterpret_cast<UINT_PTR>(window);
  tool.lpszText = text.data();
  ::SendMessageW(search.tooltip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
  text.resize(text.find(L'\0'));
  return ToUtf8(text);
}

// In the program's encoding, not UTF-8 as TextOf gives, so that it compares with the bytes of
// Edit::Text.
std::string ShownText(const Edit& edit) { return ToAnsi(WindowText(Window(&edit))); }

bool IsTabStop(const Component& control) {
  return (::GetWindowLongW(WindowOf(control), GWL_STYLE) & WS_TABSTOP) != 0;
}

bool HasFocus(const Component& control) { return ::GetFocus() == WindowOf(control); }

bool IsEnabled(const Form& form) { return ::IsWindowEnabled(Window(&form)) != FALSE; }

bool IsActive(const Form& form) { return ::GetActiveWindow() == Window(&form); }

void Activate(Form& form) {
  // Shown first, because a hidden window can't take the activation. The system may refuse a
  // foreground change, so the result is checked here, where the failure names the form.
  form.Show();
  ::SetForegroundWindow(Window(&form));
  ::SetActiveWindow(Window(&form));
  EXPECT_TRUE(IsActive(form)) << CaptionOf(form);
}

void Focus(const Component& control) { ::SetFocus(WindowOf(control)); }

// Posted as the keyboard posts it, and handled by the application's own loop, which
// leaves once the queue is empty.
void PressTab() {
  HWND focus = ::GetFocus();
  ::PostMessageW(focus, WM_KEYDOWN, VK_TAB, 1);
  ::PostMessageW(focus, WM_KEYUP, VK_TAB, 0xC0000001);
  ::PostQuitMessage(0);
  ui::Application::Instance().Run();
}

// Sent, not posted: the handler, and any modal box it opens, has finished when this returns.
void Click(const Button& button) { ::SendMessageW(Window(&button), BM_CLICK, 0, 0); }

void Choose(const MenuItem& item) {
  ::SendMessageW(item.Internals().form, WM_COMMAND, item.Internals().id, 0);
}

void PasteAtEnd(const Edit& edit, const std::string& text) {
  HWND window = Window(&edit);
  // Equal start and end make an empty selection after the last character, so the replacement
  // inserts and overwrites nothing.
  const int end = ::GetWindowTextLengthW(window);
  ::SendMessageW(window, EM_SETSEL, end, end);
  const std::wstring wide = FromUtf8(text);
  ::SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
}

// Returns at once; the step runs once, from whichever message loop this thread is in when the
// timer fires, a modal one included. A delay of 0 becomes 1 ms.
void Later(int milliseconds, std::function<void()> step) {
  const UINT_PTR timer = ::SetTimer(nullptr, 0, static_cast<UINT>(std::max(milliseconds, 1)),
                                    [](HWND, UINT, UINT_PTR id, DWORD) {
                                      ::KillTimer(nullptr, id);
                                      auto found = Pending().find(id);
                                      if (found == Pending().end()) return;
                                      // Taken out of the map before it runs, because the step may
                                      // call Later itself or enter a modal loop, and either can
                                      // change the map.
                                      std::function<void()> run = std::move(found->second);
                                      Pending().erase(found);
                                      run();
                                    });
  // Storing after SetTimer is in time: the callback runs only when this thread dispatches
  // messages.
  Pending()[timer] = std::move(step);
}

// Tests the condition before pumping, so one that already holds handles no messages. Otherwise it
// empties the queue between tests and gives up after about 5 s.
bool Eventually(const std::function<bool()>& condition) {
  const ULONGLONG until = ::GetTickCount64() + 5000;
  while (!condition()) {
    if (::GetTickCount64() > until) return false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(5);
  }
  return true;
}

// Call before the action that opens the box. The box is read later, so `seen` must outlive it.
void WhenBoxShown(BoxSeen& seen, std::function<void()> whileShown) {
  // The real box, not the tests' stand-in.
  ui::win32::SetErrorBoxHook(nullptr);
  WhenADialogIsShown([&seen, whileShown = std::move(whileShown)](HWND box) {
    seen.shown = true;
    seen.caption = ToUtf8(WindowText(box));
    // The message box's text is the static control of id 0xFFFF.
    seen.text = ToUtf8(WindowText(::GetDlgItem(box, 0xFFFF)));
    // System icons are shared, so loading the same one again gives an equal handle to compare
    // with.
    const HICON stop = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32513));  // IDI_HAND
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      const std::wstring kind = ClassOf(child);
      const LONG style = ::GetWindowLongW(child, GWL_STYLE);
      if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON &&
          reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0)) == stop) {
        seen.stopIcon = true;
      }
      if (kind == L"Button" && ::IsWindowVisible(child)) ++seen.buttons;
    }
    seen.okButton = ::GetDlgItem(box, IDOK) != nullptr;
    // Runs before the OK is posted, so the caller sees the forms while the box is still up.
    if (whileShown) whileShown();
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
}

std::vector<std::string> BoxesWhile(const std::function<void()>& act) {
  // The real box, not the tests' stand-in.
  ui::win32::SetErrorBoxHook(nullptr);
  // Static because the timer callback can't capture; calls to BoxesWhile therefore must not nest.
  static std::vector<std::string>* texts = nullptr;
  static HWND dismissed = nullptr;  // posted its OK, and may not have closed yet
  std::vector<std::string> seen;
  texts = &seen;
  dismissed = nullptr;
  const UINT_PTR watch = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND box = ShownDialog();
    // Forgotten once no dialog is up, so a later box that gets the same handle is still recorded.
    // A box that stays up for three ticks is recorded once.
    if (box == nullptr) dismissed = nullptr;
    if (box == nullptr || box == dismissed) return;
    texts->push_back(ToUtf8(WindowText(::GetDlgItem(box, 0xFFFF))));
    dismissed = box;
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  // Must run a message loop, as Application::Run does, or the timer never fires.
  act();
  ::KillTimer(nullptr, watch);
  texts = nullptr;
  return seen;
}

void WhenDialogShown(DialogSeen& seen, std::function<void()> whileShown) {
  WhenADialogIsShown([&seen, whileShown = std::move(whileShown)](HWND dialog) {
    seen.shown = true;
    seen.title = ToUtf8(WindowText(dialog));
    HWND filters = ::GetDlgItem(dialog, cmb1);
    const int count = static_cast<int>(::SendMessageW(filters, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // One more than the length, for the terminator the combo box writes; the resize below drops
      // it.
      std::wstring entry(
          static_cast<std::size_t>(::SendMessageW(filters, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
      ::SendMessageW(filters, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
      entry.resize(entry.find(L'\0'));
      seen.filters.push_back(ToUtf8(entry));
    }
    // From the combo box's count from 0 to the filter index's count from 1: the second entry reads
    // 1 and gives 2. No selection reads -1 and gives 0.
    seen.selected = static_cast<int>(::SendMessageW(filters, CB_GETCURSEL, 0, 0)) + 1;
    HWND readOnly = ::GetDlgItem(dialog, chx1);
    // A missing check box and a hidden one both count as not shown.
    seen.readOnlyBox = readOnly != nullptr && ::IsWindowVisible(readOnly);
    seen.resizable = (::GetWindowLongW(dialog, GWL_STYLE) & WS_THICKFRAME) != 0;
    if (whileShown) whileShown();
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

}  // namespace contract

// InitGoogleTest takes its own flags out of the arguments; a failed test makes the exit code
// nonzero.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
