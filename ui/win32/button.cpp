/*
 * Makes the Win32 push buttons, registers their click handlers by command id, and gives the
 * focused one the default style so that Enter presses it.
 */
#include "ui/win32/win32.h"

namespace ui {

namespace win32 {

void DefaultToFocusedButton(HWND form, HWND focused) {
  ::EnumChildWindows(
      form,
      [](HWND control, LPARAM focus) -> BOOL {
        wchar_t name[8] = {};
        ::GetClassNameW(control, name, 8);
        const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
        const LONG_PTR kind = style & BS_TYPEMASK;
        // Style bits mean different things per class: 1 is BS_DEFPUSHBUTTON on a button but
        // ES_CENTER on an edit, so the class name is compared too.
        if (std::wstring(name) != L"Button" ||
            (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON)) {
          return TRUE;
        }
        // With the focus in an edit no button matches, so one left as the default turns plain
        // again.
        const LONG_PTR wanted =
            control == reinterpret_cast<HWND>(focus) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (kind != wanted) ::SendMessageW(control, BM_SETSTYLE, wanted, TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(focused));
}

}  // namespace win32

Button::Button(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Button::~Button() = default;

// As a click does: the button tells its form, which runs the handler the button's command
// id routes to.
void Button::Click() { ::SendMessageW(impl_->window, BM_CLICK, 0, 0); }

Button* Form::AddBoundButton(const char*, Bounds bounds, const std::string& text, int tabOrder,
                             Handler onClick) {
  auto impl = std::make_unique<Button::Impl>();
  WORD id = impl_->nextId++;
  impl->window = win32::PlaceControl(*impl_, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, bounds,
                                     win32::FromUtf8(text), id);
  // The id must be the one given to the control, or its clicks would not find this handler.
  impl_->commands.emplace_back(id, std::move(onClick));
  impl_->tabOrder.Add(tabOrder, impl->window);
  return Keep<Button>(std::move(impl));
}

}  // namespace ui
