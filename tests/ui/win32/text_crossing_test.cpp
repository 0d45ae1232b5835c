// Text between the windows' UTF-16 and the program's bytes in the ANSI code page (1251
// under the tests' Russian locale): a name or field text with a character the code page
// lacks, typed or picked in the file dialog, stops the action before any file is
// touched, where a look-alike ("cafe.html" for "café.html") would have found or written
// another file; the error box shows a field's text quoted in a message as it was, whether
// or not its bytes happen to be UTF-8 too.
#include <gtest/gtest.h>
// windows.h first: the common-dialog header builds on it.
// clang-format off
#include <windows.h>
#include <dlgs.h>
// clang-format on

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/Kvz_setup.h"
#include "app/kvz.h"
#include "app/setup.h"
#include "tests/support/test_support.h"
#include "tests/ui/win32/started_windows.h"
#include "ui/application.h"
#include "ui/win32/testing.h"
#include "ui/win32/win32.h"

namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;
using ui::win32::FromUtf8;
using ui::win32::ToUtf8;
using ui::win32::Window;
using ui::win32::WindowText;
using win32_test::kSettings;
using win32_test::WhenADialogIsShown;

// The started windows, and the names of what is in their folder.
class TextCrossingTest : public win32_test::StartedWindows {
 protected:
  // Every name under the folder (UTF-8, "/" between folders), to show that nothing was
  // made.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path())) {
      names.insert(ToUtf8(entry.path().lexically_relative(dir_.Path()).generic_wstring()));
    }
    return names;
  }
};

std::string Refusal(const std::string& character, const std::string& text) {
  return "Tamblet |'" + character + "' in '" + text + "' is not a character of code page 1251.\n";
}

// Each field typed with a character 1251 lacks, beside the file its look-alike would name:
// the box names the character, and no page, no settings file is written.
TEST_F(TextCrossingTest, TypedTextsTheCodePageCannotHoldAreRefused) {
  WriteBytes("cafe.html", "decoy\r\n");    // "café.html" by best fit
  std::filesystem::create_directory("a");  // "a∕b" by best fit is a/b
  const struct {
    const char* name;
    ui::Edit* field;
    ui::Button* button;
    const char* text;
    const char* character;
  } cases[] = {
      {"source name", Form1->Edit1, Form1->Button1, "café.html", "é"},
      {"base name", Form1->Edit3, Form1->Button1, "café", "é"},
      {"base name with a division slash", Form1->Edit3, Form1->Button1, "a∕b", "∕"},
      {"base name with a fullwidth quotation mark", Form1->Edit3, Form1->Button1, "＂out＂", "＂"},
      {"line number", Form1->Edit2, Form1->Button1, "２", "２"},
      {"templates name, saved", Form2->Edit1, Form2->Button2, "café.kvz", "é"},
      {"end character, saved", Form2->Edit2, Form2->Button2, "✓", "✓"},
  };
  const std::set<std::string> before = Names();
  for (const auto& c : cases) {
    Type(Window(Form1->Edit1), "src.html");
    Type(Window(Form1->Edit2), "2");
    Type(Window(Form1->Edit3), "out");
    Type(Window(Form2->Edit1), "tpl.kvz");
    Type(Window(Form2->Edit2), "#");
    Type(Window(c.field), c.text);
    boxes_.clear();
    Press(Window(c.button));
    EXPECT_EQ(boxes_, Refusal(c.character, c.text)) << c.name;
    EXPECT_EQ(Names(), before) << c.name << ": nothing written";
    EXPECT_EQ(ReadBytes("setup.ini"), kSettings) << c.name;
    EXPECT_EQ(ReadBytes("cafe.html"), "decoy\r\n") << c.name;
  }
}

// For comparison: texts 1251 holds pass as its bytes.
TEST_F(TextCrossingTest, TextsTheCodePageHoldsPassAsBytes) {
  Type(Window(Form1->Edit1), "src.html");
  Type(Window(Form1->Edit2), "2");
  Type(Window(Form1->Edit3), "страница");
  Press(Window(Form1->Button1));
  EXPECT_EQ(boxes_, "");
  // "страница1.html" in 1251.
  EXPECT_EQ(ReadBytes("\xF1\xF2\xF0\xE0\xED\xE8\xF6\xE0"
                      "1.html"),
            "a\r\nX\r\nb\r\n");
  // A field set with bytes 1251 has no character for (98) gives them back while unedited.
  Form1->Edit1->SetText("\x98\xC0.html");
  EXPECT_EQ(Form1->Edit1->Text(), "\x98\xC0.html");
}

// A file whose name 1251 cannot hold, picked in the dialog: the box, and the field and
// the current directory as they were.
TEST_F(TextCrossingTest, AFilePickedWithANameTheCodePageCannotHoldIsRefused) {
  std::filesystem::create_directory("sub");
  WriteBytes("sub/cafe.html", "decoy\r\n");
  const std::filesystem::path picked = std::filesystem::current_path() / "sub" / L"caf\u00E9.html";
  ASSERT_TRUE(::CloseHandle(::CreateFileW(picked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr)));
  const std::filesystem::path start = std::filesystem::current_path();
  Form1->Edit1->SetText("before");
  WhenADialogIsShown([&picked](HWND dialog) {
    HWND name = ::GetDlgItem(dialog, cmb13);
    if (name == nullptr) name = ::GetDlgItem(dialog, edt1);
    ::SetWindowTextW(name, picked.c_str());
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  });
  Press(Window(Form1->Button2));
  EXPECT_EQ(boxes_, Refusal("é", ToUtf8(picked.wstring())));
  EXPECT_EQ(Form1->Edit1->Text(), "before");
  EXPECT_EQ(std::filesystem::current_path(), start);
}

// A line number that is no number is quoted in the box as the field showed it: typed, or
// set as bytes whose 1251 reading ("Её", C5 B8) is also valid UTF-8 ("Ÿ"), or not UTF-8
// at all ("Ж", C6).
TEST_F(TextCrossingTest, AFieldTextQuotedInTheBoxIsShownAsTheFieldShowedIt) {
  Type(Window(Form1->Edit1), "src.html");
  Type(Window(Form1->Edit3), "out");
  const struct {
    const char* name;
    std::function<void()> fill;
    const char* shown;
  } cases[] = {
      {"typed", [] { Type(Window(Form1->Edit2), "Её"); }, "Её"},
      {"bytes that are UTF-8 too", [] { Form1->Edit2->SetText("\xC5\xB8"); }, "Её"},
      {"bytes that are not UTF-8", [] { Form1->Edit2->SetText("\xC6 1"); }, "Ж 1"},
  };
  for (const auto& c : cases) {
    boxes_.clear();
    c.fill();
    Press(Window(Form1->Button1));
    EXPECT_EQ(boxes_, std::string("Tamblet |'") + c.shown + "' is not a valid integer value.\n")
        << c.name;
  }

  // The real box, read from inside its own loop: its text control holds the same.
  ui::win32::SetErrorBoxHook(nullptr);
  std::wstring text;
  WhenADialogIsShown([&text](HWND box) {
    text = WindowText(::GetDlgItem(box, 0xFFFF));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  Form1->Edit2->SetText("\xC5\xB8");
  Press(Window(Form1->Button1));
  EXPECT_EQ(ToUtf8(text), "'Её' is not a valid integer value.");
}

}  // namespace

namespace {

std::string WholeFile(const std::filesystem::path& name) {
  std::string bytes;
  if (std::FILE* file = _wfopen(name.c_str(), L"rb")) {
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      bytes.append(buffer, got);
    }
    std::fclose(file);
  }
  return bytes;
}

// Started in a folder whose name the code page cannot spell, the program goes by the
// folder's short name: no box at start-up, the settings are read from that folder, and
// "Сохранить" writes them there, never at the drive's root.
TEST(StartFolder, AFolderTheCodePageCannotSpellIsKnownByItsShortName) {
  testing_support::TempDir dir;
  const std::filesystem::path folder = std::filesystem::path(dir.Path()) / L"Caf\u00E9 Tools";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::filesystem::path settings = folder / L"setup.ini";
  const std::filesystem::path rootSettings = folder.root_path() / L"setup.ini";
  const bool rootHadSettings = std::filesystem::exists(rootSettings);
  std::FILE* file = _wfopen(settings.c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  std::fputs("tpl.kvz\r\n#", file);
  std::fclose(file);
  std::string boxes, shownAtStart;
  ui::win32::SetErrorBoxHook([&boxes](const std::string& caption, const std::string& text) {
    boxes += caption + "|" + text + "\n";
  });
  {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    int argc = 1;
    char* argv[] = {const_cast<char*>("tamblet"), nullptr};
    ui::Application application(argc, argv, TambletIdentity());
    StartWindows(application);
    shownAtStart = Form2->Edit1->Text() + "|" + Form2->Edit2->Text();
    ::SendMessageW(Window(Form2->Edit1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"new.kvz"));
    ::SendMessageW(Window(Form2->Button2), BM_CLICK, 0, 0);
    std::filesystem::current_path(before);
  }
  ui::win32::SetErrorBoxHook(nullptr);
  EXPECT_EQ(boxes, "");
  EXPECT_EQ(shownAtStart, "tpl.kvz|#");
  EXPECT_EQ(WholeFile(settings), "new.kvz\r\n#");
  if (!rootHadSettings) {
    EXPECT_FALSE(std::filesystem::exists(rootSettings));
  }
}

}  // namespace
