#include "ui/application.h"

// windows.h first: the common-control headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "platform/errors.h"
#include "ui/common/run_aside.h"
#include "ui/win32/testing.h"
#include "ui/win32/win32.h"

namespace ui {

struct Application::Impl {
  explicit Impl(const ProgramIdentity& identity);
  ~Impl();

  std::wstring ownerClass;
  HWND owner = nullptr;
  HICON icon = nullptr;
  bool com = false;  // COM opened here, to be closed here
};

namespace {

HWND ownerWindow = nullptr;
win32::ErrorBoxHook& BoxHook() {
  static win32::ErrorBoxHook hook;
  return hook;
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE: {
      // Chosen on the taskbar: the form that was active last takes the keyboard.
      HWND last = ::GetLastActivePopup(window);
      if (LOWORD(wParam) != WA_INACTIVE && last != window && ::IsWindowEnabled(last)) {
        ::SetActiveWindow(last);
      }
      return 0;
    }
    case WM_CLOSE:
      // Closed from the taskbar: as closing the main window, the program ends.
      Application::Instance().Terminate();
      return 0;
    default:
      if (win32::HandleRunMessage(message, wParam)) return 0;
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

namespace win32 {

void SetErrorBoxHook(ErrorBoxHook hook) { BoxHook() = std::move(hook); }

HWND OwnerWindow() { return ownerWindow; }

}  // namespace win32

// The window classes are named after the program: "<name>Form" for the forms and
// "<name>Owner" for the window that stands for it on the taskbar.
Application::Impl::Impl(const ProgramIdentity& identity)
    : ownerClass(win32::FromUtf8(identity.name) + L"Owner") {
  // The taskbar button's progress is a COM object, used from this thread.
  com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  win32::RegisterFormClass(win32::FromUtf8(identity.name) + L"Form");
  WNDCLASSW ownerWindowClass{};
  ownerWindowClass.lpfnWndProc = OwnerProc;
  ownerWindowClass.hInstance = ::GetModuleHandleW(nullptr);
  ownerWindowClass.lpszClassName = ownerClass.c_str();
  ::RegisterClassW(&ownerWindowClass);
  // Of no size, so never seen: it stands for the program (its title is the taskbar's
  // text) and owns every form, so that the forms need no taskbar buttons of their own.
  // It is shown with the main form (FormAdopted).
  owner = ::CreateWindowExW(0, ownerClass.c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            ownerWindowClass.hInstance, nullptr);
  ownerWindow = owner;
}

Application::Impl::~Impl() {
  win32::ReleaseTaskbar();
  ::DestroyWindow(owner);
  ownerWindow = nullptr;
  if (com) ::CoUninitialize();
}

Application::ImplPtr Application::MakeImpl(int&, char**, const ProgramIdentity& identity) {
  return ImplPtr(new Impl(identity));
}

void Application::ImplDeleter::operator()(Impl* impl) const noexcept { delete impl; }

void Application::SetIcon(const std::string& resourceName) {
  impl_->icon = ::LoadIconW(::GetModuleHandleW(nullptr), win32::FromUtf8(resourceName).c_str());
  if (impl_->icon != nullptr) {
    ::SendMessageW(impl_->owner, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(impl_->icon));
    ::SendMessageW(impl_->owner, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(impl_->icon));
  }
}

void Application::FormAdopted(Form& form, bool main) {
  ::SetWindowTextW(impl_->owner, win32::FromUtf8(title_).c_str());
  HWND window = form.Internals().window;
  if (main) {
    form.Internals().main = true;
    // Shown with the main form: a hidden window has no taskbar button, and the forms,
    // being owned, have none of their own.
    ::ShowWindow(impl_->owner, SW_SHOW);
  }
  if (impl_->icon != nullptr) {
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(impl_->icon));
    ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(impl_->icon));
  }
}

namespace win32 {

void Dispatch(MSG& message) {
  // The keys of a dialog: Tab and Shift+Tab between the controls, Space and Enter on a
  // button, Alt with a mnemonic. Menu keys (Alt alone, F10) go on to the window.
  HWND form = ::GetAncestor(message.hwnd, GA_ROOT);
  bool menuKey = message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP ||
                 message.message == WM_SYSCHAR;
  if (form != nullptr && message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
    DefaultToFocusedButton(form, message.hwnd);
  }
  if (form != nullptr && !menuKey && ::IsDialogMessageW(form, &message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

}  // namespace win32

int Application::Run() {
  running_ = true;
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) win32::Dispatch(message);
  running_ = false;
  return static_cast<int>(message.wParam);
}

void Application::Terminate() {
  if (common::EndAfterRun()) return;
  ::PostQuitMessage(0);
}

namespace {

// The one message box of the application (win32::ShowMessageBox), or the tests' stand-in.
void ShowBox(HWND fallbackOwner, const std::string& caption, const std::string& text, UINT icon) {
  if (BoxHook()) {
    BoxHook()(caption, text);
    return;
  }
  HWND previous = ::GetActiveWindow();
  win32::ShowMessageBox(previous != nullptr ? previous : fallbackOwner, win32::FromUtf8(text),
                        win32::FromUtf8(caption), icon);
  if (previous != nullptr && ::IsWindowVisible(previous)) ::SetActiveWindow(previous);
}

}  // namespace

void Application::ShowError(const std::string& message, const std::string& detail) noexcept {
  // The system's box grows to the longer of its lines.
  ShowBox(impl_->owner, title_, detail.empty() ? message : message + "\n" + detail, MB_ICONSTOP);
}

void Application::ShowWarning(const std::string& text) noexcept {
  ShowBox(impl_->owner, title_, text, MB_ICONWARNING);
}

}  // namespace ui
