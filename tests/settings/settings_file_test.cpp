// The settings file: what the writer puts on disk and what both readers take from it.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/fault_hook.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/testing.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::Visible;
using testing_support::WriteBytes;

// Linux joins with "/", Windows with "\\".
TEST(SettingsFile, LivesInTheStartDirectory) {
  const bool windows = platform::PathDelimiter() == '\\';
  const struct {
    const char* startDir;
    const char* onLinux;
    const char* onWindows;
  } cases[] = {
      {"/home/user/site", "/home/user/site/setup.ini", "/home/user/site\\setup.ini"},
      {"", "/setup.ini", "\\setup.ini"},
      {"C:", "C:/setup.ini", "C:\\setup.ini"},
      {"C:\\Сайт", "C:\\Сайт/setup.ini", "C:\\Сайт\\setup.ini"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(settings::SettingsPath(c.startDir), windows ? c.onWindows : c.onLinux)
        << "StartDir \"" << c.startDir << "\"";
  }
}

TEST(SettingsFile, WriterPutsTheNameAndTheWholeEndTextWithoutAFinalBreak) {
  const struct {
    const char* name;
    std::string templatesName;
    std::string endText;
    std::string bytes;
  } cases[] = {
      {"usual", "links.kvz", "#", "links.kvz\r\n#"},
      {"several end characters", "a b/c.kvz", "#!x", "a b/c.kvz\r\n#!x"},
      {"empty end character", "t.kvz", "", "t.kvz\r\n"},
      {"both empty", "", "", "\r\n"},
      {"UTF-8 end character", "шаблоны.kvz", "§", "шаблоны.kvz\r\n§"},
  };
  TempDir dir;
  WriteBytes(dir.File("setup.ini"), "an older and much longer settings file\r\n\r\n");
  for (const auto& c : cases) {
    settings::WriteSettings(dir.Path(), c.templatesName, c.endText);
    EXPECT_EQ(Visible(ReadBytes(dir.File("setup.ini"))), Visible(c.bytes)) << c.name;
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

TEST(SettingsFile, ReadersTakeLineOneAndTheStartOfLineTwo) {
  const struct {
    const char* name;
    std::string bytes;
    std::string templatesName;
    std::string windowEnd;  // what the settings window shows
    std::string runEnd;     // the run's end character
  } cases[] = {
      {"as written", "t.kvz\r\n#", "t.kvz", "#", "#"},
      {"several characters, the run takes the first", "t.kvz\r\n#!x", "t.kvz", "#!x", "#"},
      {"empty end text, file ends", "t.kvz\r\n", "t.kvz", "", "\x1A"},
      {"empty second line with a break", "t.kvz\r\n\r\nthird", "t.kvz", "", "\r"},
      {"third line ignored", "t.kvz\r\n#\r\nthird\r\n", "t.kvz", "#", "#"},
      {"empty file", "", "", "", "\x1A"},
      {"LF breaks make one line", "t.kvz\n#\n", "t.kvz\n#\n", "", "\x1A"},
  };
  TempDir dir;
  platform::TextFile runHandle;
  for (const auto& c : cases) {
    WriteBytes(dir.File("setup.ini"), c.bytes);
    settings::WindowSettings shown = settings::ReadWindowSettings(dir.Path());
    EXPECT_EQ(shown.templatesName, c.templatesName) << c.name;
    EXPECT_EQ(Visible(shown.endText), Visible(c.windowEnd)) << c.name;
    std::string templatesName, endChar;
    settings::ReadRunSettings(runHandle, dir.Path(), templatesName, endChar);
    EXPECT_EQ(templatesName, c.templatesName) << c.name;
    EXPECT_EQ(Visible(endChar), Visible(c.runEnd)) << c.name;
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// Where text is UTF-8 (Linux) the end character is a whole UTF-8 sequence; in an ANSI
// code page (Windows) every character, and so the end character, is one byte.
TEST(SettingsFile, TheRunsEndCharacterIsOneCharacterOfTheSystemsText) {
  const bool utf8 = platform::CharacterLength(0xC2) == 2;
  const struct {
    const char* name;
    std::string bytes;
    std::string endText;  // what the settings window shows
    std::string utf8End;  // the run's end character where text is UTF-8
    std::string ansiEnd;  // ... where it is in an ANSI code page
  } cases[] = {
      {"two-byte UTF-8 character", "t\r\n§rest", "§rest", "§", "\xC2"},
      {"three-byte UTF-8 character", "t\r\n€", "€", "€", "\xE2"},
      {"four-byte UTF-8 character", "t\r\n😀x", "😀x", "😀", "\xF0"},
      {"incomplete sequence gives its first byte", "t\r\n\xD0#", "\xD0#", "\xD0", "\xD0"},
      {"sequence cut by the end of the file", "t\r\n\xE2\x82", "\xE2\x82", "\xE2", "\xE2"},
      {"continuation byte alone", "t\r\n\x80\x80", "\x80\x80", "\x80", "\x80"},
      {"single-byte code page letter", "t\r\n\xE9", "\xE9", "\xE9", "\xE9"},
      {"code page 1251 letters", "t\r\n\xC6\xBB", "\xC6\xBB", "\xC6\xBB", "\xC6"},
  };
  TempDir dir;
  platform::TextFile runHandle;
  for (const auto& c : cases) {
    WriteBytes(dir.File("setup.ini"), c.bytes);
    EXPECT_EQ(Visible(settings::ReadWindowSettings(dir.Path()).endText), Visible(c.endText))
        << c.name;
    std::string templatesName, endChar;
    settings::ReadRunSettings(runHandle, dir.Path(), templatesName, endChar);
    EXPECT_EQ(templatesName, "t") << c.name;
    EXPECT_EQ(Visible(endChar), Visible(utf8 ? c.utf8End : c.ansiEnd)) << c.name;
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

TEST(SettingsFile, MissingFileFailsBothReadersWithFileNotFound) {
  TempDir dir;
  try {
    settings::ReadWindowSettings(dir.Path());
    ADD_FAILURE() << "read a missing file";
  } catch (const platform::InOutError& error) {
    EXPECT_EQ(std::string(error.what()), "File not found");
  }
  platform::TextFile runHandle;
  std::string templatesName, endChar;
  EXPECT_THROW(settings::ReadRunSettings(runHandle, dir.Path(), templatesName, endChar),
               platform::InOutError);
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// Without a start-up folder (the program has no name for it) there is no settings file:
// both readers fail as for a missing one and the writer refuses, and neither the current
// folder's file nor the root's, which an empty StartDir names, is read or written.
TEST(SettingsFile, WithoutAStartFolderNothingIsReadOrWritten) {
  TempDir dir;
  const testing_support::CurrentDir inside(dir.Path());
  WriteBytes("setup.ini", "here.kvz\r\n#");
  const std::string root = settings::SettingsPath("");
  const std::optional<std::string> rootBefore = testing_support::BytesIfAny(root);
  const std::optional<std::string> none;
  try {
    settings::ReadWindowSettings(none);
    ADD_FAILURE() << "the window's reader read a file";
  } catch (const platform::InOutError& error) {
    EXPECT_EQ(error.Code(), platform::codes::kFileNotFound);
    EXPECT_EQ(error.FileName(), "setup.ini");  // the box's second line names it
  }
  platform::TextFile runHandle;
  std::string templatesName = "before", endChar = "before";
  try {
    settings::ReadRunSettings(runHandle, none, templatesName, endChar);
    ADD_FAILURE() << "the run's reader read a file";
  } catch (const platform::InOutError& error) {
    EXPECT_EQ(error.Code(), platform::codes::kFileNotFound);
    EXPECT_EQ(error.FileName(), "setup.ini");
  }
  EXPECT_EQ(templatesName + "|" + endChar, "before|before");
  try {
    settings::WriteSettings(none, "new.kvz", "$");
    ADD_FAILURE() << "saved without a start-up folder";
  } catch (const platform::InOutError& error) {
    ADD_FAILURE() << "refused as a file error: " << error.what();
  } catch (const platform::Error& error) {
    EXPECT_EQ(platform::BoxText(error.what()),
              "The settings cannot be saved: the program has no name for the folder it was "
              "started in; start it in another folder to keep them.");
  }
  EXPECT_EQ(ReadBytes("setup.ini"), "here.kvz\r\n#");
  EXPECT_EQ(testing_support::BytesIfAny(root), rootBefore) << root;
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

TEST(SettingsFile, FailedSaveLeavesNothingOpen) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("setup.ini"));  // a folder where the file goes
  try {
    settings::WriteSettings(dir.Path(), "t", "#");
    ADD_FAILURE() << "saved over a folder";
  } catch (const platform::InOutError& error) {
    EXPECT_EQ(std::string(error.what()), "File access denied");
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
  std::filesystem::remove(dir.File("setup.ini"));
  settings::WriteSettings(dir.Path(), "t", "#");
  EXPECT_EQ(ReadBytes(dir.File("setup.ini")), "t\r\n#");
}

// The run's end character: the first byte of line 2, with the bytes after it only when
// together they form a well-formed UTF-8 sequence; anything else gives the first byte.
// In an ANSI code page (Windows) it is always the first byte.
TEST(SettingsFile, EndCharacterIsAWellFormedSequenceOrItsFirstByte) {
  const bool utf8 = platform::CharacterLength(0xC2) == 2;
  const struct {
    const char* name;
    std::string line2;
    std::string endChar;
  } cases[] = {
      {"ASCII", "#x", "#"},
      {"C2..DF + 1", "\xC2\xA7x", "\xC2\xA7"},
      {"DF + 1 at the top", "\xDF\xBF", "\xDF\xBF"},
      {"C0, overlong", "\xC0\xAF", "\xC0"},
      {"C1, overlong", "\xC1\xBF", "\xC1"},
      {"E0 A0..BF + 1", "\xE0\xA0\x80", "\xE0\xA0\x80"},
      {"E0 80, overlong", "\xE0\x80\x80", "\xE0"},
      {"E1..EC + 2", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"ED 80..9F + 1", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"ED A0, a surrogate", "\xED\xA0\x80", "\xED"},
      {"EE..EF + 2", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"F0 90..BF + 2", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"F0 80, overlong", "\xF0\x80\x80\x80", "\xF0"},
      {"F1..F3 + 3", "\xF3\xBF\xBF\xBF", "\xF3\xBF\xBF\xBF"},
      {"F4 80..8F + 2", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"F4 90, past 10FFFF", "\xF4\x90\x80\x80", "\xF4"},
      {"F5", "\xF5\x80\x80\x80", "\xF5"},
      {"FF", "\xFF\x80", "\xFF"},
      {"lone continuation byte", "\x80\x80", "\x80"},
      {"cut by the end of the file", "\xE2\x82", "\xE2"},
      {"cut by a break", "\xF0\x9F\x98\r\n", "\xF0"},
      {"third byte no continuation", "\xE2\x82#", "\xE2"},
      {"fourth byte no continuation", "\xF0\x9F\x98#", "\xF0"},
  };
  TempDir dir;
  platform::TextFile runHandle;
  for (const auto& c : cases) {
    WriteBytes(dir.File("setup.ini"), "t.kvz\r\n" + c.line2);
    std::string templatesName, endChar;
    settings::ReadRunSettings(runHandle, dir.Path(), templatesName, endChar);
    EXPECT_EQ(Visible(endChar), Visible(utf8 ? c.endChar : c.line2.substr(0, 1))) << c.name;
  }
}

// A settings line longer than any file name is refused with "Invalid filename" by both
// readers, and the rest of it is not read; a line of the longest length is taken whole.
TEST(SettingsFile, OverlongLineIsRefusedWithoutReadingItWhole) {
  const std::size_t most = settings::kMostLineBytes;
  const std::size_t huge = 16 * 1024 * 1024;
  const struct {
    const char* name;
    std::string bytes;
    bool window;  // the window reader refuses it
    bool run;     // the run's reader refuses it
  } cases[] = {
      {"line 1 of the longest length", std::string(most, 'n') + "\r\n#", false, false},
      {"line 1 one byte longer", std::string(most + 1, 'n') + "\r\n#", true, true},
      {"line 1 without end", std::string(huge, 'n'), true, true},
      {"line 2 of the longest length", "t\r\n" + std::string(most, '#'), false, false},
      {"line 2 without end (the run takes one character)", "t\r\n" + std::string(huge, '#'), true,
       false},
  };
  TempDir dir;
  platform::TextFile runHandle;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.File("setup.ini"), c.bytes);
    std::size_t reads = 0;
    platform::sys::SetFaultHook([&](platform::sys::Call call) {
      if (call == platform::sys::Call::Read) ++reads;
      return platform::sys::Outcome::Happen();
    });
    try {
      settings::WindowSettings shown = settings::ReadWindowSettings(dir.Path());
      EXPECT_FALSE(c.window) << "the window took a line of " << shown.templatesName.size()
                             << " and " << shown.endText.size() << " bytes";
    } catch (const platform::InOutError& error) {
      EXPECT_TRUE(c.window);
      EXPECT_EQ(error.Code(), 3);
    }
    // Reading stops within the buffer after the longest line.
    EXPECT_LE(reads, 3u);
    std::string templatesName, endChar;
    try {
      settings::ReadRunSettings(runHandle, dir.Path(), templatesName, endChar);
      EXPECT_FALSE(c.run);
    } catch (const platform::InOutError& error) {
      EXPECT_TRUE(c.run);
      EXPECT_EQ(error.Code(), 3);
    }
    platform::sys::SetFaultHook(nullptr);
    EXPECT_LE(reads, 6u);
    EXPECT_EQ(platform::OpenFileCount(), 0u);
  }
}

}  // namespace
