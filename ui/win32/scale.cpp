// Every size the backend gives a window: the design's numbers are pixels at 96 dots per
// inch, shown at the window's own dots per inch. The per-dpi calls of newer systems are
// looked up at run time, so that the program still starts where they are missing (it is
// then at most system aware, and the system's own calls give that scale).
#include <algorithm>

#include "ui/win32/win32.h"

namespace ui::win32 {
namespace {

template <class Function>
Function* FromUser32(const char* name) {
  return reinterpret_cast<Function*>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

struct PerDpiCalls {
  UINT(WINAPI* dpiForWindow)(HWND) = FromUser32<UINT WINAPI(HWND)>("GetDpiForWindow");
  BOOL(WINAPI* adjustForDpi)
  (RECT*, DWORD, BOOL, DWORD,
   UINT) = FromUser32<BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  BOOL(WINAPI* parametersForDpi)
  (UINT, UINT, void*, UINT,
   UINT) = FromUser32<BOOL WINAPI(UINT, UINT, void*, UINT, UINT)>("SystemParametersInfoForDpi");
};

const PerDpiCalls& Calls() {
  static const PerDpiCalls calls;
  return calls;
}

UINT SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace

int Scale(int design, UINT dpi) { return ::MulDiv(design, static_cast<int>(dpi), kDesignDpi); }

Bounds Scale(Bounds design, UINT dpi) {
  // The edges are scaled, not the width and height on their own: controls that meet in
  // the design still meet, and none grows into its neighbour.
  const int left = Scale(design.left, dpi);
  const int top = Scale(design.top, dpi);
  return {left, top, Scale(design.left + design.width, dpi) - left,
          Scale(design.top + design.height, dpi) - top};
}

UINT DpiOf(HWND window) {
  if (Calls().dpiForWindow != nullptr && window != nullptr) {
    const UINT dpi = Calls().dpiForWindow(window);
    if (dpi != 0) return dpi;
  }
  return SystemDpi();
}

SIZE FrameSize(HWND window, UINT dpi) {
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE));
  const BOOL menu = ::GetMenu(window) != nullptr;
  RECT outer{0, 0, 0, 0};
  if (Calls().adjustForDpi != nullptr) {
    Calls().adjustForDpi(&outer, style, menu, exStyle, dpi);
  } else {
    ::AdjustWindowRectEx(&outer, style, menu, exStyle);
  }
  return {outer.right - outer.left, outer.bottom - outer.top};
}

NONCLIENTMETRICSW NonClientMetrics(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (Calls().parametersForDpi == nullptr ||
      !Calls().parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  }
  return metrics;
}

}  // namespace ui::win32
