// What the Win32 window tests share: the two windows started as the program starts them,
// in a start-up folder of their own, the boxes they show collected instead of shown, and
// the user's simplest actions sent as the controls' own messages.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "app/Kvz_setup.h"
#include "tests/support/test_support.h"
#include "ui/application.h"
#include "ui/win32/testing.h"
#include "ui/win32/win32.h"

namespace win32_test {

// The settings file the windows start with.
inline constexpr char kSettings[] = "tpl.kvz\r\n#";

// A start-up folder with the settings file (templates "tpl.kvz", end character "#"), a
// source page "src.html" of two lines and a templates file of two blocks, the current
// directory while the windows live; each box shown is kept in boxes_ as
// "caption|text\n".
class StartedWindows : public ::testing::Test {
 protected:
  StartedWindows() : inside_(dir_.Path()) {
    testing_support::WriteBytes("setup.ini", kSettings);
    testing_support::WriteBytes("tpl.kvz", "X\r\n#\r\nY\r\n#\r\n");
    testing_support::WriteBytes("src.html", "a\r\nb");
    ui::win32::SetErrorBoxHook([this](const std::string& caption, const std::string& text) {
      boxes_ += caption + "|" + text + "\n";
    });
    StartWindows(application_);
  }
  ~StartedWindows() override { ui::win32::SetErrorBoxHook(nullptr); }

  static void Type(HWND edit, const std::string& utf8) {
    const std::wstring text = ui::win32::FromUtf8(utf8);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  static void Press(HWND button) { ::SendMessageW(button, BM_CLICK, 0, 0); }

  testing_support::TempDir dir_;
  testing_support::CurrentDir inside_;
  int argc_ = 1;
  char* argv_[2] = {const_cast<char*>("tamblet"), nullptr};
  std::string boxes_;
  ui::Application application_{argc_, argv_, TambletIdentity()};
};

// The window of a label, an edit, a button or a bevel.
inline HWND WindowOf(const ui::Component& control) {
  using ui::win32::Window;
  if (auto* label = dynamic_cast<const ui::Label*>(&control)) return Window(label);
  if (auto* edit = dynamic_cast<const ui::Edit*>(&control)) return Window(edit);
  if (auto* button = dynamic_cast<const ui::Button*>(&control)) return Window(button);
  if (auto* bevel = dynamic_cast<const ui::Bevel*>(&control)) return Window(bevel);
  return nullptr;
}

// The thread's shown dialog (a message box, the file dialog), or null.
inline HWND ShownDialog() {
  HWND dialog = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        if (std::wstring(name) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&dialog));
  return dialog;
}

// Runs action on the next dialog shown, from inside the dialog's own message loop.
inline void WhenADialogIsShown(std::function<void(HWND)> action) {
  static std::function<void(HWND)> pending;
  pending = std::move(action);
  ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = ShownDialog();
    if (dialog == nullptr) return;
    ::KillTimer(nullptr, timer);
    std::function<void(HWND)> run = std::move(pending);
    pending = nullptr;
    run(dialog);
  });
}

}  // namespace win32_test
