// A long run from the main window as real Win32 controls, driven by messages: what the
// taskbar button is told while it goes on (through the backend's taskbar seam, since
// Wine's taskbar object shows nothing), the handlers that start nothing meanwhile, the
// error state while a failed run's box is up, and a close that stops the run.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/kvz.h"
#include "app/setup.h"
#include "tests/support/test_support.h"
#include "tests/ui/win32/started_windows.h"
#include "ui/run_aside.h"
#include "ui/win32/testing.h"
#include "ui/win32/win32.h"

namespace {

using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using ui::win32::Window;

constexpr int kPages = 120;
constexpr int kLines = 40;

// Page k of the batch, run with line 2: s1, "<a k>", s2, ..., s40.
std::string Page(int k) {
  // Appended piece by piece: g++ 12 warns wrongly (-Wrestrict) of operator+ on these.
  std::string page = "s1\r\n<a ";
  page.append(std::to_string(k)).append(">\r\n");
  for (int i = 2; i <= kLines; ++i) page.append("s").append(std::to_string(i)).append("\r\n");
  return page;
}

std::string PageName(int k) { return std::string("out").append(std::to_string(k)).append(".html"); }

// Runs step every 10 ms from the message loop (the run's, while one goes on) until it
// returns true.
void Every10ms(std::function<bool()> step) {
  static std::function<bool()> pending;
  pending = std::move(step);
  ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer, DWORD) {
    if (pending && pending()) {
      ::KillTimer(nullptr, timer);
      pending = nullptr;
    }
  });
}

// The started windows with a batch of 120 pages that runs for a second or so under Wine,
// the shell's word that the taskbar button exists, and every call made to the button
// kept in calls_.
class LongRunTest : public win32_test::StartedWindows {
 protected:
  LongRunTest() {
    std::string source;
    for (int i = 1; i <= kLines; ++i) source.append("s").append(std::to_string(i)).append("\r\n");
    WriteBytes("src.html", source);
    std::string templates;
    for (int k = 1; k <= kPages; ++k) {
      templates.append("<a ").append(std::to_string(k)).append(">\r\n#\r\n");
    }
    WriteBytes("tpl.kvz", templates);
    ui::win32::SetTaskbarHook([this](const std::string& call) { calls_.push_back(call); });
    ::SendMessageW(ui::win32::OwnerWindow(), ::RegisterWindowMessageW(L"TaskbarButtonCreated"), 0,
                   0);
    Type(Window(Form1->Edit1), "src.html");
    Type(Window(Form1->Edit2), "2");
    Type(Window(Form1->Edit3), "out");
  }
  ~LongRunTest() override { ui::win32::SetTaskbarHook(nullptr); }

  // The pages on disk are pages 1 to m of the batch, page m as far as a line, and none
  // after it; returns m.
  static int ExpectPrefix() {
    int m = 0;
    while (Exists(PageName(m + 1))) ++m;
    EXPECT_FALSE(Exists(PageName(m + 2)));
    for (int k = 1; k < m; ++k) EXPECT_EQ(ReadBytes(PageName(k)), Page(k)) << "page " << k;
    if (m > 0) {
      const std::string last = ReadBytes(PageName(m));
      EXPECT_EQ(Page(m).substr(0, last.size()), last) << "page " << m;
      EXPECT_TRUE(last.empty() || last.back() == '\n') << "page " << m << " ends inside a line";
    }
    return m;
  }

  std::vector<std::string> calls_;
};

// While the run goes on the wait cursor shows, and a second press of "Размножить", the
// menu's "&Настройка" and the settings window's "Сохранить" start nothing (page 1,
// overwritten meanwhile, is not written again, the settings window stays hidden and
// "setup.ini" is as it was). The taskbar button is told that the run began, then the
// pages done of 120 as they grow, and then that the run is over.
TEST_F(LongRunTest, TheTaskbarShowsTheProgressAndNothingElseStartsMeanwhile) {
  ASSERT_TRUE(ui::win32::TaskbarButtonReady()) << "no taskbar object";
  bool during = false;
  bool waitCursor = false;
  Every10ms([&] {
    if (!Exists(PageName(3))) return false;
    during = ui::RunGoingOn();
    waitCursor = ui::win32::WaitCursorShown();
    WriteBytes(PageName(1), "not again");
    Press(Window(Form1->Button1));
    ::SendMessageW(Window(Form1), WM_COMMAND,
                   ::GetMenuItemID(::GetSubMenu(::GetMenu(Window(Form1)), 0), 0), 0);
    Type(Window(Form2->Edit2), "$");
    Press(Window(Form2->Button2));
    return true;
  });
  Press(Window(Form1->Button1));
  EXPECT_TRUE(during) << "the run was over before the checks";
  EXPECT_TRUE(waitCursor);
  EXPECT_FALSE(ui::RunGoingOn());
  EXPECT_FALSE(ui::win32::WaitCursorShown());
  EXPECT_FALSE(Form2->Visible());
  EXPECT_EQ(ReadBytes("setup.ini"), win32_test::kSettings);
  EXPECT_EQ(ReadBytes(PageName(1)), "not again");
  for (int k = 2; k <= kPages; ++k) ASSERT_EQ(ReadBytes(PageName(k)), Page(k)) << "page " << k;
  EXPECT_FALSE(Exists(PageName(kPages + 1)));
  EXPECT_EQ(boxes_, "");

  ASSERT_GE(calls_.size(), 4u);
  EXPECT_EQ(calls_[0], "state indeterminate");
  EXPECT_EQ(calls_[1], "state normal");
  EXPECT_EQ(calls_.back(), "state none");
  int values = 0;
  int last = -1;
  for (std::size_t i = 2; i + 1 < calls_.size(); ++i) {
    int done = -1;
    int total = -1;
    ASSERT_EQ(std::sscanf(calls_[i].c_str(), "value %d of %d", &done, &total), 2) << calls_[i];
    EXPECT_EQ(total, kPages);
    EXPECT_GT(done, last) << calls_[i];
    last = done;
    ++values;
  }
  EXPECT_GE(values, 2) << "the progress was shown once";
}

// A page held open by another program stops the run there: the box comes once the run
// has stopped, with the taskbar button in the error state while it is up and cleared
// once it is closed.
TEST_F(LongRunTest, AnErrorShowsItsBoxWithTheTaskbarInTheErrorState) {
  HANDLE locked = ::CreateFileW(L"out20.html", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  std::string atTheBox;
  ui::win32::SetErrorBoxHook([&](const std::string& caption, const std::string& text) {
    atTheBox.append(caption).append("|").append(text).append("|");
    atTheBox.append(ui::RunGoingOn() ? "running" : "stopped").append("|");
    atTheBox.append(calls_.back());
  });
  Press(Window(Form1->Button1));
  ::CloseHandle(locked);
  EXPECT_EQ(atTheBox,
            "Tamblet |I/O error 32.\nФайл «out20.html»: Файл открыт другой программой, или это "
            "исходный файл либо файл шаблонов этого же запуска.|stopped|state error");
  EXPECT_EQ(calls_.back(), "state none");
  EXPECT_EQ(ExpectPrefix(), 20);
  EXPECT_EQ(ReadBytes(PageName(20)), "");
}

// How every control of both windows shows, as "name enabled|disabled[ read-only]" a
// control, and whether each window is enabled.
std::string Controls() {
  std::string shown;
  const auto add = [&shown](const char* name, bool enabled, bool readOnly = false) {
    shown.append(name).append(enabled ? " enabled" : " disabled");
    if (readOnly) shown.append(" read-only");
    shown.append(", ");
  };
  const auto edit = [&add](const char* name, const ui::Edit* e) {
    add(name, ::IsWindowEnabled(Window(e)) != FALSE,
        (::GetWindowLongPtrW(Window(e), GWL_STYLE) & ES_READONLY) != 0);
  };
  const auto button = [&add](const char* name, const ui::Button* b) {
    add(name, ::IsWindowEnabled(Window(b)) != FALSE);
  };
  const auto item = [&add](const char* name, const ui::MenuItem* m) {
    const auto& impl = m->Internals();
    add(name, (::GetMenuState(impl.menu, impl.id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0);
  };
  add("Form1", ::IsWindowEnabled(Window(Form1)) != FALSE);
  edit("Form1.Edit1", Form1->Edit1);
  button("Form1.Button2", Form1->Button2);
  edit("Form1.Edit2", Form1->Edit2);
  edit("Form1.Edit3", Form1->Edit3);
  button("Form1.Button1", Form1->Button1);
  item("Form1.N2", Form1->N2);
  item("Form1.N4", Form1->N4);
  add("Form2", ::IsWindowEnabled(Window(Form2)) != FALSE);
  edit("Form2.Edit1", Form2->Edit1);
  button("Form2.Button1", Form2->Button1);
  edit("Form2.Edit2", Form2->Edit2);
  button("Form2.Button2", Form2->Button2);
  button("Form2.Button3", Form2->Button3);
  return shown;
}

// While the run goes on, what does nothing looks so: "Размножить", both "Обзор...",
// "&Настройка" and "Сохранить" are disabled and every edit is read-only, while the
// windows, "&Выход" and "Отмена" stay live; the focus leaves the disabled "Размножить"
// for a control that takes keys. Once the run has ended every control is as before, and
// the focus is back on "Размножить" and, for the hidden settings window, on its
// "Обзор...".
TEST_F(LongRunTest, ControlsShowWhatTheyDoAndTheFocusComesBack) {
  const std::string before = Controls();
  ASSERT_EQ(::GetFocus(), Window(Form1->Button1));
  ASSERT_EQ(Form2->Internals().lastFocus, Window(Form2->Button1));
  std::string during;
  HWND focusDuring = nullptr;
  Every10ms([&] {
    if (!Exists(PageName(3))) return false;
    during = Controls();
    focusDuring = ::GetFocus();
    return true;
  });
  Press(Window(Form1->Button1));
  EXPECT_EQ(during,
            "Form1 enabled, Form1.Edit1 enabled read-only, Form1.Button2 disabled, "
            "Form1.Edit2 enabled read-only, Form1.Edit3 enabled read-only, "
            "Form1.Button1 disabled, Form1.N2 disabled, Form1.N4 enabled, Form2 enabled, "
            "Form2.Edit1 enabled read-only, Form2.Button1 disabled, "
            "Form2.Edit2 enabled read-only, Form2.Button2 disabled, Form2.Button3 enabled, ");
  EXPECT_NE(focusDuring, nullptr);
  EXPECT_TRUE(::IsWindowEnabled(focusDuring)) << "the focus stayed on a disabled control";
  EXPECT_EQ(Controls(), before);
  EXPECT_EQ(::GetFocus(), Window(Form1->Button1));
  EXPECT_EQ(Form2->Internals().lastFocus, Window(Form2->Button1));
  EXPECT_EQ(ReadBytes(PageName(kPages)), Page(kPages));
  EXPECT_EQ(boxes_, "");
}

// An error of the progress display on this side while the worker runs (memory running
// out, once) stops the run, waits for the worker and shows that error's box; the
// controls are as before, and the next run writes the whole series.
TEST_F(LongRunTest, AnErrorOfTheProgressDisplayStopsTheRunAndShowsItsBox) {
  const std::string before = Controls();
  bool thrown = false;
  ui::win32::SetTaskbarHook([&](const std::string& call) {
    calls_.push_back(call);
    if (call == "state indeterminate" && !std::exchange(thrown, true)) throw std::bad_alloc();
  });
  Press(Window(Form1->Button1));
  EXPECT_TRUE(thrown);
  EXPECT_FALSE(ui::RunGoingOn());
  EXPECT_FALSE(ui::win32::WaitCursorShown());
  EXPECT_EQ(boxes_, "Tamblet |Out of memory.\n");
  EXPECT_EQ(Controls(), before);
  EXPECT_FALSE(Exists(PageName(kPages))) << "the run was not stopped";
  ExpectPrefix();
  EXPECT_EQ(calls_.back(), "state none");

  Press(Window(Form1->Button1));
  EXPECT_EQ(boxes_, "Tamblet |Out of memory.\n");
  EXPECT_EQ(ReadBytes(PageName(kPages)), Page(kPages));
}

// Closing the main window during the run stops it at the next line and ends the event
// loop, with no box: the pages are a prefix of the series.
TEST_F(LongRunTest, ClosingTheMainWindowStopsTheRunAndEndsTheProgram) {
  Every10ms([&] {
    if (!Exists(PageName(3))) return false;
    ::SendMessageW(Window(Form1), WM_CLOSE, 0, 0);
    return true;
  });
  Press(Window(Form1->Button1));
  EXPECT_EQ(boxes_, "");
  const int m = ExpectPrefix();
  EXPECT_GE(m, 3);
  EXPECT_LT(m, kPages);
  MSG quit;
  EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the program goes on";
  EXPECT_EQ(calls_.back(), "state none");
}

}  // namespace
