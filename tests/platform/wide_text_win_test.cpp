// Text crossing from the system's UTF-16 to the ANSI code page (1251 under the tests'
// Russian locale) and back: exact or refused, never a look-alike; and the system's text
// quoted in a message as UTF-8; and the same conversions where Windows uses UTF-8 for every
// language (ANSI code page 65001), through a stand-in for the system's calls that is as
// strict as Windows about what a conversion to UTF-8 may ask.
#include "platform/wide_text_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/native_text.h"
#include "platform/testing.h"

namespace {

TEST(AnsiText, CharactersTheCodePageLacksAreRefusedNotReplaced) {
  ASSERT_EQ(::GetACP(), 1251u) << "the tests run under a Russian locale (LANG=ru_RU.UTF-8)";
  const struct {
    const char* name;
    std::wstring text;
    const char* refused;  // UTF-8: the character named in the message, or null: converts
    std::string bytes;    // what it converts to
  } cases[] = {
      {"Cyrillic and ASCII", L"страница-1?.html", nullptr,
       "\xF1\xF2\xF0\xE0\xED\xE8\xF6\xE0-1?.html"},
      {"a character 1251 has outside Cyrillic", L"\u00A7\u2116", nullptr, "\xA7\xB9"},
      {"the empty text", L"", nullptr, ""},
      {"an accented Latin letter, best fit 'e'", L"caf\u00E9.html", "\u00E9", ""},
      {"division slash, best fit the delimiter '/'", L"a\u2215b", "\u2215", ""},
      {"fullwidth quotation mark, best fit '\"'", L"\uFF02x\uFF02", "\uFF02", ""},
      {"fullwidth colon, best fit ':'", L"ab\uFF1Ac", "\uFF1A", ""},
      {"a character past the basic plane, whole", L"a\U0001F600b", "\U0001F600", ""},
      {"CJK", L"\u65E5\u672C", "\u65E5", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.refused == nullptr) {
      EXPECT_EQ(platform::FromWide(CP_ACP, c.text), c.bytes);
      EXPECT_EQ(platform::ToWide(CP_ACP, c.bytes), c.text) << "back";
      continue;
    }
    try {
      const std::string made = platform::FromWide(CP_ACP, c.text);
      ADD_FAILURE() << "converted to \"" << made << "\"";
    } catch (const platform::Error& error) {
      EXPECT_EQ(std::string(error.what()), std::string("'") + c.refused + "' in '" +
                                               platform::FromWide(CP_UTF8, c.text) +
                                               "' is not a character of code page 1251");
    }
  }
}

TEST(AnsiText, QuotedInAMessageAsUtf8) {
  const struct {
    const char* name;
    std::string bytes;  // in 1251
    std::string utf8;
  } cases[] = {
      {"valid UTF-8 as bytes too (C5 B8)", "\xC5\xB8", "Её"},
      {"not UTF-8", "\xC6 1", "Ж 1"},
      {"ASCII", "x1", "x1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::SystemTextToUtf8(c.bytes), c.utf8) << c.name;
  }
}

// A folder is known by its own name where the code page spells it and it fits in 259
// characters, else by its short (8.3) name; without a short name it uses, it has no name.
TEST(AnsiText, AFolderIsKnownByItsOwnOrItsShortName) {
  const std::wstring tooLong = L"C:\\" + std::wstring(300, L'a');
  const struct {
    const char* name;
    std::wstring folder;
    std::wstring shortName;
    std::optional<std::string> known;
    const char* whyNot;  // UTF-8, when it has no name
  } cases[] = {
      {"its own name", L"C:\\\u0421\u0430\u0439\u0442", L"C:\\5A8F~1", "C:\\\xD1\xE0\xE9\xF2", ""},
      {"its short name", L"C:\\Caf\u00E9 Tools", L"C:\\CAFTO~1", "C:\\CAFTO~1", ""},
      {"no short name", L"C:\\Caf\u00E9 Tools", L"", std::nullopt,
       "'\u00E9' in 'C:\\Caf\u00E9 Tools' is not a character of code page 1251, and the folder "
       "has no short name"},
      {"short name the same as its own (8.3 names turned off)", L"C:\\Caf\u00E9 Tools",
       L"C:\\Caf\u00E9 Tools", std::nullopt,
       "'\u00E9' in 'C:\\Caf\u00E9 Tools' is not a character of code page 1251, and the folder "
       "has no short name"},
      {"short name the code page lacks too", L"C:\\Caf\u00E9 Tools", L"C:\\CAF\u00C9TO~1",
       std::nullopt,
       "'\u00E9' in 'C:\\Caf\u00E9 Tools' is not a character of code page 1251, nor can its "
       "short name 'C:\\CAF\u00C9TO~1' be used"},
      {"too long, short name fits", tooLong, L"C:\\AAAAAA~1", "C:\\AAAAAA~1", ""},
      {"too long, no short name", tooLong, L"", std::nullopt,
       "The start-up folder's name is longer than 259 characters, and the folder has no short "
       "name"},
  };
  for (const auto& c : cases) {
    std::string whyNot;
    EXPECT_EQ(platform::FolderName(CP_ACP, c.folder, c.shortName, whyNot), c.known) << c.name;
    EXPECT_EQ(whyNot, c.known ? "" : c.whyNot) << c.name;
  }
}

// A message shown in a code page: a character it lacks is one "?" (a look-alike would
// say something else; a character past the basic plane is one character), and where the
// system converts nothing, as when its call fails, the message's ASCII is still written.
int WINAPI ConvertsNothing(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL) {
  ::SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

TEST(AnsiText, AMessageIsShownInTheCodePageAndNeverLost) {
  const std::wstring message =
      L"tamblet-run: caf\u00E9\U0001F600 \u00A7 \u043E\u0448\u0438\u0431\u043A\u0430\r\n";
  EXPECT_EQ(platform::Displayable(1251, message),
            "tamblet-run: caf?? \xA7 \xEE\xF8\xE8\xE1\xEA\xE0\r\n");
  EXPECT_EQ(platform::Displayable(437, message), "tamblet-run: caf\x82? ? ??????\r\n")
      << "the OEM code page of a console";
  EXPECT_EQ(platform::Displayable(CP_UTF8, message), platform::FromWide(CP_UTF8, message));
  EXPECT_EQ(platform::Displayable(1251, L""), "");
  const platform::detail::TextCalls saved = platform::detail::textCalls;
  platform::detail::textCalls.wideToBytes = &ConvertsNothing;
  const std::string shown = platform::Displayable(1251, message);
  platform::detail::textCalls = saved;
  EXPECT_EQ(shown, "tamblet-run: caf?? ? ??????\r\n");
}

// Windows with UTF-8 as its ANSI code page, as strict as its documentation: a conversion
// to UTF-8 with any flag but WC_ERR_INVALID_CHARS, or with a default character or its
// report, fails with ERROR_INVALID_FLAGS, and from UTF-8 with any flag but
// MB_ERR_INVALID_CHARS too. The conversions themselves are the system's for UTF-8.
class Utf8AnsiCodePage : public ::testing::Test {
 protected:
  Utf8AnsiCodePage() : saved_(platform::detail::textCalls) {
    platform::detail::textCalls = {&AnsiCodePage, &WideToBytes, &BytesToWide};
  }
  ~Utf8AnsiCodePage() override { platform::detail::textCalls = saved_; }

 private:
  static UINT WINAPI AnsiCodePage() { return CP_UTF8; }
  static int WINAPI WideToBytes(UINT codePage, DWORD flags, LPCWCH text, int length, LPSTR bytes,
                                int size, LPCCH defaultChar, LPBOOL usedDefault) {
    if (codePage != CP_ACP && codePage != CP_UTF8) {
      ADD_FAILURE() << "code page " << codePage;
      return 0;
    }
    if ((flags & ~DWORD{WC_ERR_INVALID_CHARS}) != 0 || defaultChar != nullptr ||
        usedDefault != nullptr) {
      ::SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    return ::WideCharToMultiByte(CP_UTF8, flags, text, length, bytes, size, nullptr, nullptr);
  }
  static int WINAPI BytesToWide(UINT codePage, DWORD flags, LPCCH bytes, int size, LPWSTR text,
                                int length) {
    if (codePage != CP_ACP && codePage != CP_UTF8) {
      ADD_FAILURE() << "code page " << codePage;
      return 0;
    }
    if ((flags & ~DWORD{MB_ERR_INVALID_CHARS}) != 0) {
      ::SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    return ::MultiByteToWideChar(CP_UTF8, flags, bytes, size, text, length);
  }

  platform::detail::TextCalls saved_;
};

// Every character has UTF-8 bytes, so no name is refused for its characters; the bytes
// the program works with are UTF-8, and only a lone surrogate (no character) is refused.
TEST_F(Utf8AnsiCodePage, EveryCharacterConvertsToUtf8AndBack) {
  const struct {
    const char* name;
    std::wstring text;
    std::string bytes;  // empty: refused
  } cases[] = {
      {"accented Latin and Cyrillic", L"caf\u00E9-\u0441\u0442\u0440.html",
       "caf\xC3\xA9-\xD1\x81\xD1\x82\xD1\x80.html"},
      {"what 1251 refuses as look-alikes", L"a\u2215b\uFF02",
       "a\xE2\x88\x95"
       "b\xEF\xBC\x82"},
      {"a character past the basic plane", L"a\U0001F600", "a\xF0\x9F\x98\x80"},
      {"CJK", L"\u65E5\u672C", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"a lone surrogate",
       L"a\xD800"
       L"b",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) {
      EXPECT_EQ(platform::FromWide(CP_ACP, c.text), c.bytes);
      EXPECT_EQ(platform::ToWide(CP_ACP, c.bytes), c.text) << "back";
      EXPECT_EQ(platform::SystemTextToUtf8(c.bytes), c.bytes) << "quoted in a message";
      continue;
    }
    try {
      const std::string made = platform::FromWide(CP_ACP, c.text);
      ADD_FAILURE() << "converted to \"" << made << "\"";
    } catch (const platform::Error& error) {
      EXPECT_EQ(std::string(error.what()),
                "'\uFFFD' in 'a\uFFFDb' is not a character of code page 65001");
    }
  }
}

// The start-up folder is known by its own name, and the system's text is shaped as UTF-8
// (where settings_file reads the character that ends a line).
TEST_F(Utf8AnsiCodePage, FolderNamesAndCharactersAreUtf8) {
  std::string whyNot;
  EXPECT_EQ(platform::FolderName(CP_ACP, L"C:\\Caf\u00E9 Tools", L"C:\\CAFTO~1", whyNot),
            "C:\\Caf\xC3\xA9 Tools");
  EXPECT_EQ(whyNot, "");
  const struct {
    unsigned char lead;
    int length;
  } shapes[] = {{'a', 1}, {0xA7, 1}, {0xC2, 2}, {0xD1, 2}, {0xE2, 3}, {0xF0, 4}};
  for (const auto& shape : shapes) {
    EXPECT_EQ(platform::CharacterLength(shape.lead), shape.length) << int{shape.lead};
  }
}

}  // namespace
