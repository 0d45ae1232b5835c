// windows.h first: the common-control headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <algorithm>

#include "ui/application.h"
#include "ui/win32/win32.h"

namespace ui {
namespace {

// A sizeable tool window with a close box only. A pop-up, which looks the same as an
// overlapped window with its caption and frame: Wine tells the window manager that an
// owned pop-up is a dialog, which it activates when shown, while an owned overlapped
// window is a normal one kept off the taskbar, which openbox, for one, never activates
// by itself (and Wine does not ask it to), so that the keys would go nowhere.
const DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
const DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;

Form::Impl* ImplOf(HWND window) {
  return reinterpret_cast<Form::Impl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

Form* FormOf(HWND window) {
  return reinterpret_cast<Form*>(::GetPropW(window, win32::FormClass()));
}

// The controls' extent at the window's scale.
LONG ContentsAlong(const Form::Impl& impl, int bar) {
  return win32::Scale(bar == SB_HORZ ? impl.contents.cx : impl.contents.cy, impl.dpi);
}

// Moves the contents so that `position` of them is at the inside's edge along a bar,
// kept within what the bar's page and range allow; the controls never move but so.
void ScrollTo(Form::Impl& impl, int bar, int position) {
  const LONG extent = ContentsAlong(impl, bar);
  RECT client;
  ::GetClientRect(impl.window, &client);
  const LONG page = bar == SB_HORZ ? client.right : client.bottom;
  position = std::clamp<LONG>(position, 0, std::max<LONG>(0, extent - page));
  LONG& current = bar == SB_HORZ ? impl.scrolled.x : impl.scrolled.y;
  const int by = current - position;
  if (by == 0) return;
  current = position;
  ::ScrollWindowEx(impl.window, bar == SB_HORZ ? by : 0, bar == SB_VERT ? by : 0, nullptr, nullptr,
                   nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

// Scroll bars when the inside is smaller than the contents. Whether each bar is needed
// is worked out from the inside with neither bar (a bar takes room across the other, so
// one bar may bring the other), and each bar's page is the inside it leaves; the
// contents scrolled beyond a larger page come back.
void UpdateScrollBars(Form::Impl& impl) {
  RECT client;
  ::GetClientRect(impl.window, &client);
  const LONG style = ::GetWindowLongW(impl.window, GWL_STYLE);
  // The bars are drawn at the scale the system shows the window at.
  const NONCLIENTMETRICSW metrics = win32::NonClientMetrics(win32::DpiOf(impl.window));
  const SIZE full{client.right + ((style & WS_VSCROLL) ? metrics.iScrollWidth : 0),
                  client.bottom + ((style & WS_HSCROLL) ? metrics.iScrollHeight : 0)};
  const SIZE extent{ContentsAlong(impl, SB_HORZ), ContentsAlong(impl, SB_VERT)};
  bool across = extent.cx > full.cx;
  bool down = extent.cy > full.cy;
  if (across && !down) down = extent.cy > full.cy - metrics.iScrollHeight;
  if (down && !across) across = extent.cx > full.cx - metrics.iScrollWidth;
  const SIZE page{full.cx - (down ? metrics.iScrollWidth : 0),
                  full.cy - (across ? metrics.iScrollHeight : 0)};
  for (int bar : {SB_HORZ, SB_VERT}) {
    const bool horizontal = bar == SB_HORZ;
    const LONG pageAlong = horizontal ? page.cx : page.cy;
    const LONG extentAlong = horizontal ? extent.cx : extent.cy;
    const LONG current = horizontal ? impl.scrolled.x : impl.scrolled.y;
    SCROLLINFO info{
        .cbSize = sizeof info,
        .fMask = SIF_RANGE | SIF_PAGE | SIF_POS,
        .nMin = 0,
        .nMax = extentAlong - 1,
        .nPage = static_cast<UINT>(std::max<LONG>(pageAlong, 0)),
        .nPos = std::clamp<LONG>(current, 0, std::max<LONG>(0, extentAlong - pageAlong)),
        .nTrackPos = 0,
    };
    ::SetScrollInfo(impl.window, bar, &info, TRUE);
  }
  ScrollTo(impl, SB_HORZ, impl.scrolled.x);
  ScrollTo(impl, SB_VERT, impl.scrolled.y);
}

void Scroll(Form::Impl& impl, int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(impl.window, bar, &info);
  int position = info.nPos;
  const int line = win32::Scale(8, impl.dpi);
  switch (request) {
    case SB_LINEUP:
      position -= line;
      break;
    case SB_LINEDOWN:
      position += line;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    default:
      break;
  }
  ScrollTo(impl, bar, position);
  UpdateScrollBars(impl);
}

// Gives the window its design place and size at its scale. The design's size is an
// outer one, drawn with the frame, caption and menu bar of the system it was made on: the
// inside is that size less the frame the system draws at 96 dpi (and never smaller than
// the controls, where this system's frame is wider), scaled, and the outer size is that
// inside with the frame drawn at the window's scale.
void PlaceWindow(Form::Impl& impl) {
  if (!impl.bounds) return;
  const Bounds& design = *impl.bounds;
  const SIZE frameAtDesign = win32::FrameSize(impl.window, win32::kDesignDpi);
  const SIZE frame = win32::FrameSize(impl.window, impl.dpi);
  const SIZE inside{
      win32::Scale(std::max<LONG>(design.width - frameAtDesign.cx, impl.contents.cx), impl.dpi),
      win32::Scale(std::max<LONG>(design.height - frameAtDesign.cy, impl.contents.cy), impl.dpi)};
  const int left = win32::Scale(design.left, impl.dpi);
  const int top = win32::Scale(design.top, impl.dpi);
  ::SetWindowPos(impl.window, nullptr, left, top, inside.cx + frame.cx, inside.cy + frame.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar drawn taller than the system's metric says (its font's height) takes
  // from the inside: the outer size is then made from the frame as drawn. The scroll
  // bars a smaller window had are no part of the frame.
  RECT outer;
  RECT client;
  ::GetWindowRect(impl.window, &outer);
  ::GetClientRect(impl.window, &client);
  const LONG style = ::GetWindowLongW(impl.window, GWL_STYLE);
  const NONCLIENTMETRICSW metrics = win32::NonClientMetrics(win32::DpiOf(impl.window));
  const SIZE drawn{
      outer.right - outer.left - client.right - ((style & WS_VSCROLL) ? metrics.iScrollWidth : 0),
      outer.bottom - outer.top - client.bottom -
          ((style & WS_HSCROLL) ? metrics.iScrollHeight : 0)};
  if (drawn.cx != frame.cx || drawn.cy != frame.cy) {
    ::SetWindowPos(impl.window, nullptr, 0, 0, inside.cx + drawn.cx, inside.cy + drawn.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Lays the controls and fonts out again at a new scale, from the design's numbers; the
// contents are scrolled back to their start first.
void Rescale(Form::Impl& impl, UINT dpi) {
  ScrollTo(impl, SB_HORZ, 0);
  ScrollTo(impl, SB_VERT, 0);
  impl.dpi = dpi;
  if (impl.fontSpec) impl.font = win32::MakeFont(*impl.fontSpec, dpi);
  for (const Form::Impl::Placed& placed : impl.placed) {
    const Bounds at = win32::Scale(placed.bounds, dpi);
    ::SetWindowPos(placed.control, nullptr, at.left, at.top, at.width, at.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (impl.font != nullptr) {
      ::SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(impl.font), TRUE);
    }
  }
  for (Label* label : impl.labels) {
    Label::Impl& l = label->Internals();
    l.font = l.ownFont ? win32::MakeFont(*l.ownFont, dpi) : impl.font;
    if (l.fitted != nullptr) {
      ::DeleteObject(l.fitted);
      l.fitted = nullptr;
    }
    ::SendMessageW(l.window, WM_SETFONT, reinterpret_cast<WPARAM>(l.font), TRUE);
    win32::FitLabelText(l);
  }
  ::SendMessageW(impl.tooltip, TTM_SETMAXTIPWIDTH, 0, win32::Scale(400, dpi));
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Form::Impl* impl = ImplOf(window);
  if (impl == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      // IDOK and IDCANCEL come from Enter and Esc: the window has no default or cancel
      // button, so they press nothing.
      if (LOWORD(wParam) >= 100 && (HIWORD(wParam) == BN_CLICKED || lParam == 0)) {
        win32::RunCommand(window, LOWORD(wParam));
      }
      return 0;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HWND control = reinterpret_cast<HWND>(lParam);
      COLORREF color = impl->textColor;
      for (Label* label : impl->labels) {
        if (label->Internals().window == control && label->Internals().ownColor) {
          color = label->Internals().color;
        }
      }
      ::SetTextColor(dc, color);
      ::SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(impl->background);
    }
    case WM_ERASEBKGND: {
      RECT client;
      ::GetClientRect(window, &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, impl->background);
      return 1;
    }
    case WM_SIZE:
      UpdateScrollBars(*impl);
      return 0;
    case WM_DPICHANGED: {
      // Moved to a screen of another scale: the system suggests the place and size.
      Rescale(*impl, HIWORD(wParam));
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(window, nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      UpdateScrollBars(*impl);
      return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      Scroll(*impl, message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_ACTIVATE:
      // When the window is shown again the focus returns to the control that had it. A
      // hint it shows goes with it: it would stay over the window activated instead.
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (impl->tooltip != nullptr) ::SendMessageW(impl->tooltip, TTM_POP, 0, 0);
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(window, focus)) impl->lastFocus = focus;
      } else if (impl->lastFocus != nullptr) {
        ::SetFocus(impl->lastFocus);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      // The wait cursor over the inside and its controls while a run goes on; the frame
      // keeps its own, for moving and sizing.
      if (win32::WaitCursorShown() && LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      if (impl->main) {
        Application::Instance().Terminate();
      } else {
        ::ShowWindow(window, SW_HIDE);
      }
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

namespace win32 {

namespace {
std::wstring& FormClassName() {
  static std::wstring name;
  return name;
}
}  // namespace

void RegisterFormClass(const std::wstring& name) {
  FormClassName() = name;
  WNDCLASSW form{};
  form.lpfnWndProc = FormProc;
  form.hInstance = ::GetModuleHandleW(nullptr);
  form.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  form.lpszClassName = FormClassName().c_str();
  // Registered once a process: a later application object of the same program finds
  // the class there.
  ::RegisterClassW(&form);
}

const wchar_t* FormClass() { return FormClassName().c_str(); }

bool RunCommand(HWND form, WORD id) {
  Form::Impl* impl = ImplOf(form);
  if (impl == nullptr) return false;
  for (const auto& [commandId, handler] : impl->commands) {
    if (commandId == id) {
      std::function<void()> run = handler;
      Application::Instance().Call(run);
      return true;
    }
  }
  return false;
}

std::vector<HWND> FormWindows() {
  std::vector<HWND> windows;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM list) -> BOOL {
        if (FormOf(window) != nullptr)
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

OtherFormsDisabled::OtherFormsDisabled(HWND owner) {
  for (HWND window : FormWindows()) {
    if (window != owner && ::IsWindowEnabled(window)) {
      ::EnableWindow(window, FALSE);
      disabled_.push_back(window);
    }
  }
}

OtherFormsDisabled::~OtherFormsDisabled() {
  for (HWND window : disabled_) ::EnableWindow(window, TRUE);
}

}  // namespace win32

Form::Form(const char* name) : impl_(std::make_unique<Impl>()) {
  impl_->window = ::CreateWindowExW(
      kExStyle, win32::FormClass(), win32::FromUtf8(name).c_str(), kStyle, CW_USEDEFAULT,
      CW_USEDEFAULT, 300, 200, win32::OwnerWindow(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SetWindowLongPtrW(impl_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl_.get()));
  ::SetPropW(impl_->window, win32::FormClass(), this);
  impl_->dpi = win32::DpiOf(impl_->window);
  impl_->background = ::GetSysColorBrush(COLOR_BTNFACE);
  impl_->tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                     WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, impl_->window,
                                     nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(impl_->tooltip, TTM_SETMAXTIPWIDTH, 0, win32::Scale(400, impl_->dpi));
}

Form::~Form() {
  ::RemovePropW(impl_->window, win32::FormClass());
  ::SetWindowLongPtrW(impl_->window, GWLP_USERDATA, 0);
  ::DestroyWindow(impl_->window);
  if (impl_->menuBar != nullptr) ::DestroyMenu(impl_->menuBar);
  if (impl_->ownBrush != nullptr) ::DeleteObject(impl_->ownBrush);
}

void Form::Show() {
  ::ShowWindow(impl_->window, SW_SHOW);
  ::SetForegroundWindow(impl_->window);
}

void Form::Hide() { ::ShowWindow(impl_->window, SW_HIDE); }

bool Form::Visible() const { return ::IsWindowVisible(impl_->window) != FALSE; }

void Form::Close() { ::SendMessageW(impl_->window, WM_CLOSE, 0, 0); }

void Form::SetCaption(const std::string& caption) {
  ::SetWindowTextW(impl_->window, win32::FromUtf8(caption).c_str());
}

void Form::SetBounds(Bounds bounds) {
  impl_->bounds = bounds;
  PlaceWindow(*impl_);
}

void Form::SetColor(Color color) {
  // The system's colour brushes are its own; a brush the form made is freed when the form
  // takes another colour or goes.
  HBRUSH made = color.IsSystem() ? nullptr : ::CreateSolidBrush(win32::ToColorRef(color));
  if (impl_->ownBrush != nullptr) ::DeleteObject(impl_->ownBrush);
  impl_->ownBrush = made;
  impl_->background =
      made != nullptr ? made : ::GetSysColorBrush(win32::SystemColorIndex(color.System()));
}

void Form::SetFont(const FontSpec& font) {
  impl_->fontSpec = font;
  impl_->font = win32::MakeFont(font, impl_->dpi);
  impl_->textColor = win32::ToColorRef(font.color);
}

namespace win32 {

HWND PlaceControl(Form::Impl& form, const wchar_t* windowClass, DWORD style, Bounds bounds,
                  const std::wstring& text, WORD id, DWORD exStyle) {
  const Bounds at = Scale(bounds, form.dpi);
  HWND control = ::CreateWindowExW(
      exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, at.left - form.scrolled.x,
      at.top - form.scrolled.y, at.width, at.height, form.window,
      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  form.placed.push_back({control, bounds});
  if (form.font != nullptr) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(form.font), FALSE);
  }
  form.contents.cx = std::max<LONG>(form.contents.cx, bounds.left + bounds.width);
  form.contents.cy = std::max<LONG>(form.contents.cy, bounds.top + bounds.height);
  return control;
}

}  // namespace win32

void Form::FinishControls() {
  const std::vector<HWND> order = impl_->tabOrder.Controls();
  // The dialog keys walk the controls in their z-order: put them in the tab order. An
  // edit's label goes just before it, where the system's accessibility takes the edit's
  // name from; a label is no tab stop, so the keys pass it by.
  HWND after = HWND_TOP;
  for (HWND control : order) {
    for (HWND placed : {static_cast<HWND>(::RemovePropW(control, win32::kNamingLabel)), control}) {
      if (placed == nullptr) continue;
      ::SetWindowPos(placed, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      after = placed;
    }
  }
  if (!order.empty()) impl_->lastFocus = order.front();
  // Again with the menu bar, and with the controls' extent known.
  PlaceWindow(*impl_);
  UpdateScrollBars(*impl_);
}

}  // namespace ui
