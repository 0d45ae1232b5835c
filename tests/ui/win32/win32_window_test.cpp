// The two windows as real Win32 controls: their texts, fonts and tab order, a run and a
// failing run from the main window, the settings saved from the settings window, the
// menu, and the main-window rule, driven by the messages a user's actions send.
#include <gtest/gtest.h>
// windows.h first: the common-dialog header builds on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
#include <oleacc.h>
// clang-format on

#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "app/Kvz_setup.h"
#include "app/kvz.h"
#include "app/setup.h"
#include "engine/run.h"
#include "platform/native_text.h"
#include "platform/page_lock.h"
#include "tests/support/test_support.h"
#include "tests/ui/forms_design.h"
#include "tests/ui/win32/started_windows.h"
#include "ui/application.h"
#include "ui/win32/testing.h"
#include "ui/win32/win32.h"

namespace {

using testing_support::ReadBytes;
using testing_support::Visible;
using testing_support::WriteBytes;
using ui::win32::FromUtf8;
using ui::win32::ToUtf8;
using ui::win32::Window;
using ui::win32::WindowText;
using win32_test::ShownDialog;
using win32_test::WhenADialogIsShown;
using win32_test::WindowOf;

// The started windows, and the menu's commands chosen as the menu chooses them.
class WindowTest : public win32_test::StartedWindows {
 protected:
  // Chooses a menu command as the menu does: WM_COMMAND with the item's id.
  static void Choose(HWND form, const std::string& utf8) {
    HMENU bar = ::GetMenu(form);
    HMENU menu = ::GetSubMenu(bar, 0);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
      wchar_t text[64] = {};
      ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      if (ToUtf8(text) == utf8) {
        ::SendMessageW(form, WM_COMMAND, ::GetMenuItemID(menu, i), 0);
        return;
      }
    }
    ADD_FAILURE() << "no menu item " << utf8;
  }
};

TEST_F(WindowTest, WindowsShowTheirControlsAsDesigned) {
  HWND main = Window(Form1);
  EXPECT_EQ(ToUtf8(WindowText(main)), "Tamblet Ver 2.0 for Windows");
  EXPECT_TRUE(Form1->Visible());
  EXPECT_FALSE(Form2->Visible());
  RECT outer;
  ::GetWindowRect(main, &outer);
  EXPECT_EQ(outer.right - outer.left, 350);
  EXPECT_EQ(outer.bottom - outer.top, 226);
  // The owner is the program's taskbar button: shown, of no size, so never seen.
  HWND owner = ui::win32::OwnerWindow();
  EXPECT_EQ(ToUtf8(WindowText(owner)), "Tamblet ");
  RECT ownerRect;
  ::GetWindowRect(owner, &ownerRect);
  EXPECT_TRUE(::IsWindowVisible(owner));
  EXPECT_TRUE(::IsRectEmpty(&ownerRect));
  // The window classes are named after the program.
  wchar_t name[32] = {};
  ::GetClassNameW(main, name, 32);
  EXPECT_EQ(ToUtf8(name), "tambletForm");
  ::GetClassNameW(owner, name, 32);
  EXPECT_EQ(ToUtf8(name), "tambletOwner");
  EXPECT_EQ(::GetActiveWindow(), main) << "the main window is active at start";
  EXPECT_EQ(::GetFocus(), Window(Form1->Button1)) << "the first control of the tab order";
  const struct {
    HWND control;
    const char* text;
  } texts[] = {
      {Window(Form1->Label1), "Имя исходного файла:"}, {Window(Form1->Button2), "Обзор..."},
      {Window(Form1->Button1), "Размножить"},          {Window(Form1->Label4), "Z U D A!    "},
      {Window(Form2->Button2), "Сохранить"},           {Window(Form2->Button3), "Отмена"},
  };
  for (const auto& t : texts) EXPECT_EQ(ToUtf8(WindowText(t.control)), t.text);
  wchar_t menu[32] = {};
  ::GetMenuStringW(::GetMenu(main), 0, menu, 32, MF_BYPOSITION);
  EXPECT_EQ(ToUtf8(menu), "&Опции");
  // Its items, by position: a separator stands between the two commands.
  HMENU options = ::GetSubMenu(::GetMenu(main), 0);
  std::string items;
  for (int i = 0; i < ::GetMenuItemCount(options); ++i) {
    wchar_t item[32] = {};
    ::GetMenuStringW(options, static_cast<UINT>(i), item, 32, MF_BYPOSITION);
    const bool separator =
        (::GetMenuState(options, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
    if (i > 0) items += '|';
    items += separator ? "-" : ToUtf8(item);
  }
  EXPECT_EQ(items, "&Настройка|-|&Выход");
  EXPECT_EQ(boxes_, "") << "the settings file was read without error";
  EXPECT_EQ(Form2->Edit1->Text(), "tpl.kvz");
  EXPECT_EQ(Form2->Edit2->Text(), "#");
}

// A screen reader names an edit by the static text just before it in the z-order: each
// edit's label stands there, and the tab order is the design's all the same. Where the
// system's accessibility gives the edit a name (Wine's may not), it is the label's text.
TEST_F(WindowTest, EachEditIsNamedByItsLabel) {
  const struct {
    ui::Label* label;
    ui::Edit* edit;
  } named[] = {{Form1->Label1, Form1->Edit1},
               {Form1->Label2, Form1->Edit2},
               {Form1->Label3, Form1->Edit3},
               {Form2->Label1, Form2->Edit1},
               {Form2->Label2, Form2->Edit2}};
  ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
  for (const auto& pair : named) {
    HWND label = Window(pair.label);
    HWND edit = Window(pair.edit);
    const std::string text = ToUtf8(WindowText(label));
    SCOPED_TRACE(text);
    EXPECT_EQ(::GetWindow(edit, GW_HWNDPREV), label);
    IAccessible* accessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(edit, static_cast<DWORD>(OBJID_CLIENT),
                                            __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&accessible)))) {
      continue;
    }
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (accessible->get_accName(self, &name) == S_OK && name != nullptr) {
      EXPECT_EQ(ToUtf8(name), text);
    }
    ::SysFreeString(name);
    accessible->Release();
  }
  ::CoUninitialize();
  // The tab order walks the design's tab stops alone, labels or not between them.
  for (const design::Window& window : design::kWindows) {
    HWND form = ui::win32::Window(window.form());
    std::vector<HWND> wanted;
    for (const design::Control* control : design::TabOrder(window.name)) {
      wanted.push_back(WindowOf(*control->control()));
    }
    std::vector<HWND> walked;
    HWND stop = ::GetNextDlgTabItem(form, nullptr, FALSE);
    while (stop != nullptr && walked.size() < wanted.size()) {
      walked.push_back(stop);
      stop = ::GetNextDlgTabItem(form, stop, FALSE);
    }
    EXPECT_EQ(walked, wanted) << window.name;
  }
}

// Under Wine the design's fonts are its substitutes: the text must still fit the box.
TEST_F(WindowTest, EveryLabelsTextFitsItsBox) {
  ui::Label* labels[] = {Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label4, Form1->Label5,
                         Form1->Label6, Form1->Label7, Form2->Label1, Form2->Label2};
  for (ui::Label* label : labels) {
    HWND control = Window(label);
    std::wstring text = WindowText(control);
    HDC dc = ::GetDC(control);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT needed{0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    RECT box;
    ::GetClientRect(control, &box);
    EXPECT_LE(needed.right, box.right) << ToUtf8(text);
    EXPECT_LE(needed.bottom, box.bottom) << ToUtf8(text);
  }
}

// Each label is drawn in the colour of its design's font, its own or its window's: the
// colour its window gives when the label asks how to draw its text (WM_CTLCOLORSTATIC).
TEST_F(WindowTest, EachLabelIsDrawnInItsFontsColour) {
  for (const design::Control& d : design::kControls) {
    if (d.kind != design::Kind::Label) continue;
    const HWND control = WindowOf(*d.control());
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SendMessageW(::GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(control));
    EXPECT_EQ(::GetTextColor(dc), ui::win32::ToColorRef(d.font.color)) << design::NameOf(d);
    ::DeleteDC(dc);
  }
}

int Times(int design, UINT dpi) { return static_cast<int>(std::lround(design * (dpi / 96.0))); }

// A control's rectangle in its window's client coordinates.
RECT PlaceIn(HWND control) {
  RECT r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Every control at the design's place times dpi/96 (within a pixel of rounding), in its
// font at the design's height times dpi/96; the text a label shows still fits it.
// The bevel is a rule with no text, which the system draws with a thickness and length
// of its own: only its place is the design's.
void ExpectControlsAt(UINT dpi, const std::string& what) {
  for (const design::Control& d : design::kControls) {
    const HWND control = WindowOf(*d.control());
    const RECT r = PlaceIn(control);
    const std::string name = what + ", " + design::NameOf(d);
    EXPECT_NEAR(r.left, Times(d.bounds.left, dpi), 1) << name;
    EXPECT_NEAR(r.top, Times(d.bounds.top, dpi), 1) << name;
    if (d.kind == design::Kind::Bevel) continue;
    EXPECT_NEAR(r.right, Times(d.bounds.left + d.bounds.width, dpi), 1) << name;
    EXPECT_NEAR(r.bottom, Times(d.bounds.top + d.bounds.height, dpi), 1) << name;
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    EXPECT_NEAR(font.lfHeight, Times(-d.font.pixels, dpi), 1) << name;
  }
}

// At the display's scale: each window at the design's place, its inside the design's
// (the outer size less the frame at 96 dpi) times the scale with no scroll bars, and
// every control and font scaled.
TEST_F(WindowTest, AtTheDisplaysScaleEverythingIsTheDesignsTimesTheScale) {
  const UINT dpi = ::GetDpiForWindow(Window(Form1));
  ASSERT_GE(dpi, 96u);
  const struct {
    ui::Form* form;
    RECT outer;  // the design's, at 96 dpi
  } windows[] = {{Form1, {200, 108, 550, 334}}, {Form2, {200, 213, 540, 359}}};
  for (const auto& w : windows) {
    HWND window = Window(w.form);
    const std::string name = ToUtf8(WindowText(window)) + " at " + std::to_string(dpi) + " dpi";
    const LONG style = ::GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), 0) << name << ": no scroll bars";
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectExForDpi(&frame, style, ::GetMenu(window) != nullptr,
                               ::GetWindowLongW(window, GWL_EXSTYLE), 96);
    RECT outer;
    RECT client;
    ::GetWindowRect(window, &outer);
    ::GetClientRect(window, &client);
    EXPECT_NEAR(outer.left, Times(w.outer.left, dpi), 1) << name;
    EXPECT_NEAR(outer.top, Times(w.outer.top, dpi), 1) << name;
    const int insideWidth = (w.outer.right - w.outer.left) - (frame.right - frame.left);
    const int insideHeight = (w.outer.bottom - w.outer.top) - (frame.bottom - frame.top);
    EXPECT_NEAR(client.right, Times(insideWidth, dpi), 1) << name;
    EXPECT_NEAR(client.bottom, Times(insideHeight, dpi), 1) << name;
  }
  ExpectControlsAt(dpi, std::to_string(dpi) + " dpi");
}

// Moved to a screen of another scale, a window takes the size the system suggests and
// lays its controls and fonts out again; moved back, all is as it was.
TEST_F(WindowTest, AWindowMovedToAnotherScaleLaysItselfOutAgain) {
  HWND main = Window(Form1);
  HWND settings = Window(Form2);
  const UINT start = ::GetDpiForWindow(main);
  const UINT other = start == 96 ? 144 : 96;
  RECT before[2];
  ::GetWindowRect(main, &before[0]);
  ::GetWindowRect(settings, &before[1]);
  for (UINT dpi : {other, start}) {
    for (HWND window : {main, settings}) {
      RECT suggested = before[window == main ? 0 : 1];
      suggested.right = suggested.left + ::MulDiv(suggested.right - suggested.left, dpi, start);
      suggested.bottom = suggested.top + ::MulDiv(suggested.bottom - suggested.top, dpi, start);
      ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
      RECT now;
      ::GetWindowRect(window, &now);
      EXPECT_TRUE(::EqualRect(&now, &suggested)) << dpi << " dpi: the suggested rectangle";
    }
    ExpectControlsAt(dpi, "moved to " + std::to_string(dpi) + " dpi");
  }
  EXPECT_EQ(::GetWindowLongW(main, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
}

// The system's words for error, as the box gives them: in the user's language, without
// the full stop the system ends them in.
std::string SystemWords(DWORD error) {
  std::string words = platform::UserSystemErrorText(static_cast<int>(error));
  while (!words.empty() && words.back() == '.') words.pop_back();
  return words;
}
std::string NoSuchFile() { return SystemWords(ERROR_FILE_NOT_FOUND); }

TEST_F(WindowTest, ARunFromTheMainWindowWritesThePagesAndAFailureShowsTheBox) {
  Type(Window(Form1->Edit1), "src.html");
  Type(Window(Form1->Edit2), "2");
  Type(Window(Form1->Edit3), "out");
  Press(Window(Form1->Button1));
  EXPECT_EQ(boxes_, "");
  EXPECT_EQ(Visible(ReadBytes("out1.html")), Visible("a\r\nX\r\nb\r\n"));
  EXPECT_EQ(Visible(ReadBytes("out2.html")), Visible("a\r\nY\r\nb\r\n"));

  Type(Window(Form1->Edit1), "missing.html");
  Press(Window(Form1->Button1));
  EXPECT_EQ(boxes_, "Tamblet |File not found.\nФайл «missing.html»: " + NoSuchFile() + ".\n");
  boxes_.clear();
  Type(Window(Form1->Edit2), "x");
  Press(Window(Form1->Button1));
  EXPECT_EQ(boxes_, "Tamblet |'x' is not a valid integer value.\n");
}

// The box's two lines for each fault: its text as it always was, then the file and why.
TEST_F(WindowTest, TheErrorBoxNamesTheFileAndWhy) {
  std::filesystem::create_directory("folder");
  const std::string settings = *engine::StartDir + "\\setup.ini";
  platform::PageLock otherRun;
  HANDLE otherProgram = INVALID_HANDLE_VALUE;
  const struct {
    const char* what;
    std::function<void()> before;
    std::function<void()> after;
    const char* source;
    std::string box;
  } cases[] = {
      {"missing source",
       {},
       {},
       "missing.html",
       "File not found.\nФайл «missing.html»: " + NoSuchFile() + "."},
      {"missing templates file", [] { std::filesystem::remove("tpl.kvz"); },
       [] { WriteBytes("tpl.kvz", "X\r\n#\r\nY\r\n#\r\n"); }, "src.html",
       "File not found.\nФайл «tpl.kvz»: " + NoSuchFile() + "."},
      {"missing setup.ini", [] { std::filesystem::remove("setup.ini"); },
       [] { WriteBytes("setup.ini", win32_test::kSettings); }, "src.html",
       "File not found.\nФайл настроек «" + settings +
           "» не найден; его создаёт «&Опции» → «&Настройка» → «Сохранить»."},
      {"a page another run writes", [&otherRun] { otherRun.Take("out1.html"); },
       [&otherRun] { otherRun.Release(); }, "src.html",
       "I/O error 33.\nФайл «out1.html»: Другой запуск программы сейчас пишет эту страницу."},
      {"a page open in another program",
       [&otherProgram] {
         otherProgram = ::CreateFileW(L"out1.html", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
       },
       [&otherProgram] { ::CloseHandle(otherProgram); }, "src.html",
       "I/O error 32.\nФайл «out1.html»: Файл открыт другой программой, или это исходный файл "
       "либо файл шаблонов этого же запуска."},
      {"a folder as the source",
       {},
       {},
       "folder",
       "File access denied.\nФайл «folder»: " + SystemWords(ERROR_ACCESS_DENIED) + "."},
  };
  Type(Window(Form1->Edit2), "2");
  Type(Window(Form1->Edit3), "out");
  for (const auto& c : cases) {
    if (c.before) c.before();
    Type(Window(Form1->Edit1), c.source);
    Press(Window(Form1->Button1));
    EXPECT_EQ(boxes_, "Tamblet |" + c.box + "\n") << c.what;
    boxes_.clear();
    if (c.after) c.after();
  }
}

// A run that read a file of LF lines tells so once, after the run, in a warning box:
// after a run that wrote its pages and after one that failed; a file of CR LF lines
// brings no box.
TEST_F(WindowTest, FilesOfLfLinesBringAWarningAfterTheRun) {
  WriteBytes("lf.html", "a\nb\n");
  WriteBytes("lf.kvz", "X\n#\nY\n");
  WriteBytes("setup.ini", "lf.kvz\r\n#");
  ui::win32::SetErrorBoxHook(nullptr);
  std::vector<std::wstring> texts;
  std::vector<HICON> icons;
  const auto readTheBox = [&] {
    WhenADialogIsShown([&](HWND box) {
      texts.push_back(WindowText(::GetDlgItem(box, 0xFFFF)));
      // The message box's icon: the one icon static among its controls.
      HICON icon = nullptr;
      for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
           child = ::GetWindow(child, GW_HWNDNEXT)) {
        if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
          icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
        }
      }
      icons.push_back(icon);
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
  };
  // Line 1 of the LF source: the run writes its one page, then warns of both files.
  Type(Window(Form1->Edit1), "lf.html");
  Type(Window(Form1->Edit2), "1");
  Type(Window(Form1->Edit3), "out");
  readTheBox();
  Press(Window(Form1->Button1));
  ASSERT_EQ(texts.size(), 1u);
  const std::string warning = ToUtf8(texts[0]);
  EXPECT_NE(warning.find("«lf.html»\n«lf.kvz»\n"), std::string::npos) << warning;
  EXPECT_NE(warning.find("CR LF"), std::string::npos) << warning;
  EXPECT_NE(warning.find("unix2dos"), std::string::npos) << warning;
  EXPECT_NE(warning.find("tamblet-run --lf-lines"), std::string::npos) << warning;
  // IDI_WARNING, in its wide form.
  EXPECT_EQ(icons[0], ::LoadIconW(nullptr, MAKEINTRESOURCEW(32515)));
  EXPECT_EQ(ReadBytes("out1.html"), "X\n#\nY\n\r\na\nb\n\r\n");
}

// Where the ANSI code page is UTF-8 (Windows set to use UTF-8 for every language; under
// Wine, a locale that has no ANSI code page of its own), names with "café" and Cyrillic
// are taken as typed, as UTF-8 bytes: the settings are saved with them, with an end
// character of two bytes, and a run writes its series under them. Skipped under any
// other code page; the suite runs this case again in a prefix of its own, with ACP 65001.
TEST_F(WindowTest, WithUtf8AsTheAnsiCodePageEveryNameIsTaken) {
  if (::GetACP() != CP_UTF8) GTEST_SKIP() << "the ANSI code page is " << ::GetACP();
  WriteBytes("caf\xC3\xA9-\xD0\xB8\xD1\x81\xD1\x85.html", "a\r\nb");
  WriteBytes("\xD1\x88\xD0\xB0\xD0\xB1.kvz", "X\r\n\xC2\xA7\r\nY\r\n\xC2\xA7\r\n");
  Choose(Window(Form1), "&Настройка");
  Type(Window(Form2->Edit1), "шаб.kvz");
  Type(Window(Form2->Edit2), "§");
  Press(Window(Form2->Button2));
  EXPECT_FALSE(Form2->Visible()) << "saving hides the window";
  EXPECT_EQ(Visible(ReadBytes("setup.ini")), Visible("\xD1\x88\xD0\xB0\xD0\xB1.kvz\r\n\xC2\xA7"));
  Type(Window(Form1->Edit1), "café-исх.html");
  Type(Window(Form1->Edit2), "2");
  Type(Window(Form1->Edit3), "стр-é");
  Press(Window(Form1->Button1));
  EXPECT_EQ(boxes_, "");
  const std::string page = "\xD1\x81\xD1\x82\xD1\x80-\xC3\xA9";
  EXPECT_EQ(Visible(ReadBytes(page + "1.html")), Visible("a\r\nX\r\nb\r\n"));
  EXPECT_EQ(Visible(ReadBytes(page + "2.html")), Visible("a\r\nY\r\nb\r\n"));
}

// What the error box showed, read from inside its own message loop.
struct BoxSeen {
  bool shown = false;
  std::wstring caption;
  RECT outer{};
  RECT client{};
  RECT button{};    // OK, in the box's client coordinates
  std::string how;  // the box's place and scale and the caption font, for a failure
  int resized = 0;  // the box's width once sized again, from outside, to a third of it
};

// The window's place, its scale and the system's caption font at that scale, as words.
std::string PlaceAndScale(HWND window) {
  RECT outer{};
  ::GetWindowRect(window, &outer);
  const UINT dpi = ::GetDpiForWindow(window);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
  return "at " + std::to_string(outer.left) + "," + std::to_string(outer.top) + " " +
         std::to_string(outer.right - outer.left) + "x" + std::to_string(outer.bottom - outer.top) +
         ", " + std::to_string(dpi) + " dpi (system " + std::to_string(::GetDpiForSystem()) +
         "), caption font " + ToUtf8(metrics.lfCaptionFont.lfFaceName) + " " +
         std::to_string(metrics.lfCaptionFont.lfHeight) + ", caption bar " +
         std::to_string(metrics.iCaptionHeight) + " high";
}

// Reads the message box shown next into `seen` and presses its OK.
void ReadAndCloseTheBox(BoxSeen& seen) {
  WhenADialogIsShown([&seen](HWND box) {
    seen.shown = true;
    seen.caption = WindowText(box);
    ::GetWindowRect(box, &seen.outer);
    ::GetClientRect(box, &seen.client);
    ::GetWindowRect(::GetDlgItem(box, IDOK), &seen.button);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&seen.button), 2);
    seen.how = PlaceAndScale(box);
    RECT again{};
    ::SetWindowPos(box, nullptr, 0, 0, (seen.outer.right - seen.outer.left) / 3,
                   seen.outer.bottom - seen.outer.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::GetWindowRect(box, &again);
    seen.resized = again.right - again.left;
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
}

// The width a title bar needs for a caption: its text in the system's caption font, the
// close box and the frame.
int CaptionNeeds(const std::wstring& caption, const RECT& outer, const RECT& client) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = ::CreateFontIndirectW(&metrics.lfCaptionFont);
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE text{};
  ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(font);
  int frame = (outer.right - outer.left) - client.right;
  return text.cx + ::GetSystemMetrics(SM_CXSIZE) + frame;
}

// The real box, for a short message: as wide as its caption needs, with OK inside it and
// in its middle, whatever the caption; and it stays so wide.
TEST_F(WindowTest, TheErrorBoxIsAsWideAsItsCaption) {
  ui::win32::SetErrorBoxHook(nullptr);
  for (const char* title : {"Tamblet ", "Tamblet Ver 2.0 for Windows: ошибка размножения"}) {
    application_.SetTitle(title);
    BoxSeen seen;
    ReadAndCloseTheBox(seen);
    Type(Window(Form1->Edit1), "missing.html");
    Press(Window(Form1->Button1));
    ASSERT_TRUE(seen.shown) << title;
    EXPECT_EQ(ToUtf8(seen.caption), title);
    EXPECT_GE(seen.outer.right - seen.outer.left,
              CaptionNeeds(seen.caption, seen.outer, seen.client))
        << title << ": the box " << seen.how << "; the main window after it "
        << PlaceAndScale(Window(Form1));
    // Sized again (under Wine, the X server's late report of the size the box was given
    // before it was fitted), it keeps that width.
    EXPECT_EQ(seen.resized, seen.outer.right - seen.outer.left) << title;
    EXPECT_GE(seen.button.left, 0) << title;
    EXPECT_LE(seen.button.right, seen.client.right) << title;
    EXPECT_LE(seen.button.bottom, seen.client.bottom) << title;
    // In the middle of the box: the system centres it in the outer width, which is the
    // inside's width and the frame, so it may lie up to half the frame off.
    const int frame = (seen.outer.right - seen.outer.left) - seen.client.right;
    EXPECT_NEAR(seen.button.left + seen.button.right, seen.client.right, frame)
        << title << ": OK in the middle";
  }
}

// The file dialogs of the "Обзор..." buttons: cancelled, the field and the current
// directory stay; confirmed, the field takes the chosen file's full name and the current
// directory moves to its folder. Either way the focus is back on the button.
TEST_F(WindowTest, TheBrowseButtonsOpenTheFileDialog) {
  std::filesystem::create_directory("sub");
  WriteBytes("sub/pick.html", "x");
  const std::string start = std::filesystem::current_path().string();
  const std::string picked = (std::filesystem::current_path() / "sub" / "pick.html").string();
  Choose(Window(Form1), "&Настройка");
  const struct {
    ui::Form* form;
    ui::Button* button;
    ui::Edit* field;
    const char* title;
  } dialogs[] = {
      {Form1, Form1->Button2, Form1->Edit1, "Выбор исходного файла"},
      {Form2, Form2->Button1, Form2->Edit1, "Выбор файла шаблонов"},
  };
  for (const auto& d : dialogs) {
    for (bool confirm : {false, true}) {
      std::filesystem::current_path(start);
      d.field->SetText("before");
      std::wstring title;
      WhenADialogIsShown([&](HWND dialog) {
        title = WindowText(dialog);
        if (!confirm) {
          ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
          return;
        }
        // The full name, whatever folder the dialog opens in; the name field is a combo
        // box in newer dialogs, an edit in older ones.
        HWND name = ::GetDlgItem(dialog, cmb13);
        if (name == nullptr) name = ::GetDlgItem(dialog, edt1);
        ::SetWindowTextW(name, ui::win32::FromAnsi(picked).c_str());
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
      });
      HWND button = Window(d.button);
      ::SetForegroundWindow(Window(d.form));
      ::SetFocus(button);
      Press(button);
      const std::string what = std::string(d.title) + (confirm ? ", confirmed" : ", cancelled");
      EXPECT_EQ(ToUtf8(title), d.title) << what;
      if (confirm) {
        EXPECT_EQ(d.field->Text(), picked) << what;
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(start) / "sub") << what;
      } else {
        EXPECT_EQ(d.field->Text(), "before") << what;
        EXPECT_EQ(std::filesystem::current_path().string(), start) << what;
      }
      EXPECT_EQ(::GetActiveWindow(), Window(d.form)) << what;
      EXPECT_EQ(::GetFocus(), button) << what;
    }
  }
  std::filesystem::current_path(start);
  EXPECT_EQ(boxes_, "");
}

// Made smaller than its controls, the window shows scroll bars over their whole extent,
// and scrolling moves the controls; made large again, the bars go and the controls are
// back at their design places.
TEST_F(WindowTest, ScrollBarsWhenTheWindowIsSmallerThanItsControls) {
  HWND main = Window(Form1);
  HWND button = Window(Form1->Button1);  // the farthest right and down: {248, 72, 75, 25}
  const auto place = [main](HWND control) {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT designed = place(button);
  const auto bars = [main] {
    LONG style = ::GetWindowLongW(main, GWL_STYLE);
    return std::pair{(style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0};
  };
  EXPECT_EQ(bars(), std::pair(false, false)) << "at the design size";

  ::SetWindowPos(main, nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(bars(), std::pair(true, true)) << "smaller than the controls";
  RECT client;
  ::GetClientRect(main, &client);
  for (int bar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(::GetScrollInfo(main, bar, &info));
    EXPECT_EQ(info.nMin, 0) << bar;
    EXPECT_GE(info.nMax + 1, bar == SB_HORZ ? designed.right : designed.bottom)
        << bar << ": the range takes in every control";
    EXPECT_EQ(static_cast<int>(info.nPage), bar == SB_HORZ ? client.right : client.bottom) << bar;
    EXPECT_EQ(info.nPos, 0) << bar;
  }
  ::SendMessageW(main, WM_HSCROLL, SB_PAGEDOWN, 0);
  ::SendMessageW(main, WM_VSCROLL, SB_LINEDOWN, 0);
  const int x = ::GetScrollPos(main, SB_HORZ);
  const int y = ::GetScrollPos(main, SB_VERT);
  EXPECT_GT(x, 0);
  EXPECT_GT(y, 0);
  const RECT scrolled = place(button);
  EXPECT_EQ(scrolled.left, designed.left - x);
  EXPECT_EQ(scrolled.top, designed.top - y);

  ::SetWindowPos(main, nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(bars(), std::pair(false, false)) << "larger than the controls";
  const RECT back = place(button);
  EXPECT_EQ(back.left, designed.left) << "back at the design place";
  EXPECT_EQ(back.top, designed.top) << "back at the design place";
}

TEST_F(WindowTest, TheSettingsWindowOpensFromTheMenuAndSaves) {
  Choose(Window(Form1), "&Настройка");
  EXPECT_TRUE(Form2->Visible());
  Type(Window(Form2->Edit1), "шаблоны.kvz");
  Type(Window(Form2->Edit2), "§");
  Press(Window(Form2->Button2));
  EXPECT_FALSE(Form2->Visible()) << "saving hides the window";
  // The field texts are saved as bytes in the ANSI code page (1251).
  EXPECT_EQ(Visible(ReadBytes("setup.ini")), Visible("\xF8\xE0\xE1\xEB\xEE\xED\xFB.kvz\r\n\xA7"));
  Choose(Window(Form1), "&Настройка");
  Press(Window(Form2->Button3));
  EXPECT_FALSE(Form2->Visible()) << "Отмена hides the window";
  EXPECT_EQ(boxes_, "");
}

// A hint shown over an edit of the main window goes when the settings window opens over
// it: it would otherwise stay on top of the settings window until it times out.
TEST_F(WindowTest, AHintGoesWhenItsWindowIsDeactivated) {
  HWND main = Window(Form1);
  HWND edit = Window(Form1->Edit1);
  HWND tip = Form1->Internals().tooltip;
  RECT place;
  ::GetWindowRect(edit, &place);
  const POINT over{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  ::SetCursorPos(over.x, over.y);
  POINT inside = over;
  ::ScreenToClient(edit, &inside);
  // The mouse over the edit, as the hint sees it, then the hint shown (at once, or once
  // its delay is over).
  ::SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 1);
  ::SendMessageW(edit, WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y));
  ::SendMessageW(tip, TTM_POPUP, 0, 0);
  const DWORD until = ::GetTickCount() + 20000;
  while (!::IsWindowVisible(tip) && ::GetTickCount() < until) {
    MSG message;
    if (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
  }
  ASSERT_TRUE(::IsWindowVisible(tip)) << "the hint is shown";
  ASSERT_EQ(::GetActiveWindow(), main);
  Choose(main, "&Настройка");
  ASSERT_EQ(::GetActiveWindow(), Window(Form2));
  EXPECT_FALSE(::IsWindowVisible(tip)) << "the hint stays over the settings window";
  EXPECT_EQ(boxes_, "");
}

// The keys go through the event loop as a user's do: Tab moves on from the button that
// has the focus, Space presses the focused button, Enter in an edit presses nothing.
TEST_F(WindowTest, KeysWorkAsInADialog) {
  HWND main = Window(Form1);
  Type(Window(Form1->Edit1), "src.html");
  Type(Window(Form1->Edit2), "1");
  Type(Window(Form1->Edit3), "page");
  const auto key = [](HWND to, WPARAM code) {
    ::PostMessageW(to, WM_KEYDOWN, code, 1);
    ::PostMessageW(to, WM_KEYUP, code, 0xC0000001);
  };
  ::SetFocus(Window(Form1->Edit3));
  key(Window(Form1->Edit3), VK_RETURN);
  ::SetFocus(Window(Form1->Button1));
  // To the window: the loop takes Tab from wherever the focus is then.
  key(main, VK_TAB);
  key(main, VK_TAB);
  // Leaves the loop once the keys before have been handled.
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(application_.Run(), 0);
  EXPECT_EQ(::GetFocus(), Window(Form1->Button2)) << "two Tabs from Button1: Edit1, Button2";
  EXPECT_FALSE(testing_support::Exists("page1.html")) << "Enter in an edit pressed a button";

  ::SetFocus(Window(Form1->Button1));
  key(Window(Form1->Button1), VK_SPACE);
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(application_.Run(), 0);
  EXPECT_EQ(Visible(ReadBytes("page1.html")), Visible("X\r\na\r\nb\r\n"))
      << "Space on the focused button ran";
  EXPECT_EQ(boxes_, "");
}

// The menu from the keyboard, as the keys reach the focused control: F10 opens it, the
// arrows and Enter choose, Esc leaves it. The keys are posted as the messages Windows
// makes of them, so that no window manager of the test's display is needed.
struct KeyMessage {
  UINT message;
  WPARAM code;
};
constexpr LPARAM kKeyUp = (LPARAM{1} << 31) | (LPARAM{1} << 30);
constexpr KeyMessage kF10[] = {{WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}};
constexpr KeyMessage kDown[] = {{WM_KEYDOWN, VK_DOWN}, {WM_KEYUP, VK_DOWN}};
constexpr KeyMessage kEnter[] = {{WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_RETURN}};
constexpr KeyMessage kEsc[] = {{WM_KEYDOWN, VK_ESCAPE}, {WM_KEYUP, VK_ESCAPE}};
constexpr KeyMessage kUp[] = {{WM_KEYDOWN, VK_UP}, {WM_KEYUP, VK_UP}};

void PostKeys(HWND to, std::initializer_list<std::span<const KeyMessage>> keys) {
  for (std::span<const KeyMessage> group : keys) {
    for (const KeyMessage& key : group) {
      bool up = key.message == WM_KEYUP || key.message == WM_SYSKEYUP;
      LPARAM lParam = 1 | (up ? kKeyUp : 0);
      ::PostMessageW(to, key.message, key.code, lParam);
    }
  }
}

// Ends the event loop if the keys left it running (a menu still open, Exit not chosen),
// so that such a fault fails the case instead of hanging it.
class Watchdog {
 public:
  explicit Watchdog(const char* keys) : keys_(keys) {
    current = this;
    timer_ = ::SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) {
      ADD_FAILURE() << "the loop was still running after " << current->keys_;
      ::EndMenu();
      ::PostQuitMessage(0);
    });
  }
  ~Watchdog() { ::KillTimer(nullptr, timer_); }

 private:
  static inline Watchdog* current = nullptr;
  const char* keys_;
  UINT_PTR timer_;
};

TEST_F(WindowTest, TheMenuWorksFromTheKeyboard) {
  HWND main = Window(Form1);
  HWND focus = Window(Form1->Edit3);
  const struct {
    const char* keys;
    std::initializer_list<std::span<const KeyMessage>> sequence;
    bool opensSettings;
  } cases[] = {
      {"F10 Down Enter", {kF10, kDown, kEnter}, true},
      // Esc closes the open list, a second Esc leaves the bar: Down and Enter then go to
      // the edit, which does nothing with them.
      {"F10 Down Esc Esc Down Enter", {kF10, kDown, kEsc, kEsc, kDown, kEnter}, false},
  };
  for (const auto& c : cases) {
    ::SetForegroundWindow(main);
    ::SetFocus(focus);
    Watchdog watchdog(c.keys);
    PostKeys(focus, c.sequence);
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(application_.Run(), 0) << c.keys;
    EXPECT_EQ(Form2->Visible(), c.opensSettings) << c.keys;
    if (Form2->Visible()) Press(Window(Form2->Button3));
  }
  // Exit from the keyboard ends the program: nothing else ends the loop here.
  ::SetForegroundWindow(main);
  ::SetFocus(focus);
  Watchdog watchdog("F10 Down Up Enter");
  PostKeys(focus, {kF10, kDown, kUp, kEnter});
  EXPECT_EQ(application_.Run(), 0);
  EXPECT_FALSE(Form2->Visible());
  EXPECT_EQ(boxes_, "");
}

// Closing the main window ends the event loop, whatever else is shown.
TEST_F(WindowTest, ExitFromTheMenuEndsTheProgram) {
  Choose(Window(Form1), "&Настройка");
  ::PostMessageW(Window(Form1), WM_COMMAND, 0, 0);  // a message for the loop to take first
  Choose(Window(Form1), "&Выход");
  EXPECT_EQ(application_.Run(), 0);
}

// A form whose colour can be changed from outside.
class ColouredForm : public ui::Form {
 public:
  ColouredForm() : Form("Coloured") { SetColor(ui::colors::Maroon); }
  void Recolour(ui::Color color) { SetColor(color); }
};

// A brush the form made for a colour of its own is freed when the form takes another
// colour and when the form goes; the system's colour brushes are the system's.
TEST(FormColourTest, TheBrushesAFormMadeAreFreed) {
  testing_support::TempDir dir;
  testing_support::CurrentDir inside(dir.Path());
  int argc = 1;
  char* argv[] = {const_cast<char*>("tamblet"), nullptr};
  HBRUSH last = nullptr;
  {
    ui::Application application(argc, argv, TambletIdentity());
    ColouredForm* form = nullptr;
    application.CreateForm(form);
    const HBRUSH first = form->Internals().background;
    ASSERT_EQ(::GetObjectType(first), static_cast<DWORD>(OBJ_BRUSH));
    form->Recolour(ui::colors::Purple);
    const HBRUSH second = form->Internals().background;
    EXPECT_EQ(::GetObjectType(first), 0u) << "the first colour's brush, once another is set";
    EXPECT_EQ(::GetObjectType(second), static_cast<DWORD>(OBJ_BRUSH));
    form->Recolour(ui::Color::Of(ui::SystemColor::ButtonFace));
    EXPECT_EQ(::GetObjectType(second), 0u) << "the second, once a system colour is set";
    EXPECT_EQ(form->Internals().background, ::GetSysColorBrush(COLOR_BTNFACE));
    form->Recolour(ui::colors::Red);
    last = form->Internals().background;
  }
  EXPECT_EQ(::GetObjectType(last), 0u) << "the last, with the form";
  EXPECT_EQ(::GetObjectType(::GetSysColorBrush(COLOR_BTNFACE)), static_cast<DWORD>(OBJ_BRUSH));
}

}  // namespace
