// The error box and the warning: the system's message box, made as wide as its caption
// needs.
#include <algorithm>
#include <string>

#include "ui/common/caption_width.h"
#include "ui/win32/win32.h"

namespace ui::win32 {
namespace {

// Set while the box is being made, inside MessageBoxW.
thread_local HHOOK boxHook = nullptr;

// The outer width the box's title bar needs for the whole caption: the width rule's
// (the text and the title-bar squares, common::CaptionBarWidth) and the frame. Under
// Wine the title bar is the window manager's, in its own font and with buttons of its
// own (openbox adds two to the box's close box), which the system's metrics do not
// describe: the text is measured in the caption font made bold and as tall as the
// caption bar, the largest a bar of that height draws, and the room is what openbox's
// title bar takes besides its text.
int CaptionWidth(HWND box) {
  const NONCLIENTMETRICSW metrics = NonClientMetrics(DpiOf(box));
  LOGFONTW largest = metrics.lfCaptionFont;
  largest.lfHeight = -std::max<LONG>(metrics.iCaptionHeight, -largest.lfHeight);
  largest.lfWeight = std::max<LONG>(largest.lfWeight, FW_BOLD);
  HFONT font = ::CreateFontIndirectW(&largest);
  const std::wstring caption = WindowText(box);
  HDC dc = ::GetDC(box);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE text{};
  ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
  ::SelectObject(dc, old);
  ::ReleaseDC(box, dc);
  ::DeleteObject(font);
  RECT outer;
  RECT inside;
  ::GetWindowRect(box, &outer);
  ::GetClientRect(box, &inside);
  const int frame = (outer.right - outer.left) - inside.right;
  return common::CaptionBarWidth(text.cx, metrics.iCaptionWidth) + frame;
}

// The outer width the box showing now was laid out to, its caption's or the system's
// if wider (0 until it is laid out).
thread_local int laidOutWidth = 0;

// Widens a box narrower than its caption, about its middle, and moves its contents (the
// icon, the text and the button) to the middle of the wider box.
void FitCaption(HWND box) {
  RECT outer;
  ::GetWindowRect(box, &outer);
  const int width = outer.right - outer.left;
  const int by = CaptionWidth(box) - width;
  laidOutWidth = width + std::max(by, 0);
  if (by <= 0) return;
  ::SetWindowPos(box, nullptr, outer.left - by / 2, outer.top, width + by, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT place;
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
    ::SetWindowPos(child, nullptr, place.left + by / 2, place.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The box's own window procedure, and the hook that puts BoxProc in its place.
thread_local WNDPROC boxProc = nullptr;

// The system lays the box out when it initialises the dialog: it is fitted after. (Its
// activation is too early: Wine activates the box in the middle of that, when it
// disables the thread's other windows, before the button is placed.) The box keeps the
// width it was laid out to, whatever sizes it later: it has no sizing border, so only the
// window system does, and under Wine a box was now and then seen back at the width the
// system gave it before it was fitted.
LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = ::CallWindowProcW(boxProc, box, message, wParam, lParam);
  if (message == WM_INITDIALOG) FitCaption(box);
  if (message == WM_WINDOWPOSCHANGING) {
    auto* place = reinterpret_cast<WINDOWPOS*>(lParam);
    if ((place->flags & SWP_NOSIZE) == 0 && place->cx < laidOutWidth) place->cx = laidOutWidth;
  }
  if (message == WM_NCDESTROY) laidOutWidth = 0;
  return result;
}

LRESULT CALLBACK BoxHookProc(int code, WPARAM wParam, LPARAM lParam) {
  HHOOK hook = boxHook;
  HWND window = reinterpret_cast<HWND>(wParam);
  wchar_t name[16] = {};
  if (code == HCBT_CREATEWND && ::GetClassNameW(window, name, 16) > 0 &&
      std::wstring(name) == L"#32770") {
    // The box, the first dialog made; its controls come after.
    boxHook = nullptr;
    ::UnhookWindowsHookEx(hook);
    boxProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BoxProc)));
  }
  return ::CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

void ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT icon) {
  // The system sizes the box by its text and button alone: with a short text ("File not
  // found.") the caption would be cut.
  boxHook = ::SetWindowsHookExW(WH_CBT, BoxHookProc, nullptr, ::GetCurrentThreadId());
  // Task-modal disables the thread's windows only when the box has no owner.
  const OtherFormsDisabled others(owner);
  ::MessageBoxW(owner, text.c_str(), caption.c_str(), icon | MB_OK | MB_TASKMODAL);
  if (boxHook != nullptr) {
    ::UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
  }
}

}  // namespace ui::win32
