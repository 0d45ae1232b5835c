// The settings file: what the writer puts on disk and what both readers take from it.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/native_text.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::Visible;
using testing_support::WriteBytes;

// Linux joins with "/", Windows with "\\".
TEST(SettingsFile, LivesInTheStartDirectory) {
  // The delimiter is asked for at run time, so one table carries both expectations and each
  // platform checks its own column.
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
    // SettingsPath only appends: separators already in the directory stay as they are, so on
    // Windows "/home/user/site" gives "/home/user/site\setup.ini". An empty directory still gets
    // the delimiter, which makes "/setup.ini" a path from the root.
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
  // The first file is longer than any text in the table, so a save that wrote over it without
  // cutting it would leave its tail and fail the comparison. From then on each case saves over the
  // one before.
  WriteBytes(dir.File("setup.ini"), "an older and much longer settings file\r\n\r\n");
  for (const auto& c : cases) {
    settings::WriteSettings(dir.Path(), c.templatesName, c.endText);
    EXPECT_EQ(Visible(ReadBytes(dir.File("setup.ini"))), Visible(c.bytes)) << c.name;
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// Both readers get the same bytes but stop differently on line two: the window takes it up to the
// break, the run takes one character from its start, whatever that is. With "t.kvz\r\n\r\nthird"
// the window shows nothing while the run gets "\r", the first byte of the break; at the end of the
// file the run gets "\x1A". A lone LF does not end a line and stays in the name.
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
  // One handle serves all the cases and is still alive when the open files are counted, so
  // ReadRunSettings itself has to close it; the destructor cannot hide a file left open.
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
  // 0xC2 starts a two-byte sequence in UTF-8 but is a whole character in a single-byte code page,
  // so its length tells which column applies.
  const bool utf8 = platform::CharacterLength(0xC2) == 2;
  const struct {
    const char* name;
    std::string bytes;
    std::string endText;  // what the settings window shows
    // Bytes that do not form a full sequence give one byte: "\xD0#" gives "\xD0" because "#"
    // cannot continue it. "\xC6\xBB" does form one, so it is taken whole even where two code page
    // letters were meant.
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
    // The exception's text has no final full stop, unlike the error box's text that the save tests
    // compare.
    EXPECT_EQ(std::string(error.what()), "File not found");
  }
  platform::TextFile runHandle;
  std::string templatesName, endChar;
  EXPECT_THROW(settings::ReadRunSettings(runHandle, dir.Path(), templatesName, endChar),
               platform::InOutError);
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
  // Removing a folder this way works only while it is empty, so the test also fails if the save
  // put something inside it. The save after it shows that the failure left nothing that blocks a
  // later one.
  std::filesystem::remove(dir.File("setup.ini"));
  settings::WriteSettings(dir.Path(), "t", "#");
  EXPECT_EQ(ReadBytes(dir.File("setup.ini")), "t\r\n#");
}

}  // namespace
