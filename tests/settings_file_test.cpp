// The settings file: what the writer puts on disk and what both readers take from it.
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/syscalls_posix.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::Visible;
using testing_support::WriteBytes;

TEST(SettingsFile, LivesInTheStartDirectory) {
  EXPECT_EQ(settings::SettingsPath("/home/user/site"), "/home/user/site/setup.ini");
  EXPECT_EQ(settings::SettingsPath(""), "/setup.ini");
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
      {"two-byte UTF-8 character", "t\r\n§rest", "t", "§rest", "§"},
      {"three-byte UTF-8 character", "t\r\n€", "t", "€", "€"},
      {"four-byte UTF-8 character", "t\r\n😀x", "t", "😀x", "😀"},
      {"incomplete sequence gives its first byte", "t\r\n\xD0#", "t", "\xD0#", "\xD0"},
      {"sequence cut by the end of the file", "t\r\n\xE2\x82", "t", "\xE2\x82", "\xE2"},
      {"continuation byte alone", "t\r\n\x80\x80", "t", "\x80\x80", "\x80"},
      {"single-byte code page letter", "t\r\n\xE9", "t", "\xE9", "\xE9"},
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
TEST(SettingsFile, EndCharacterIsAWellFormedSequenceOrItsFirstByte) {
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
    EXPECT_EQ(Visible(endChar), Visible(c.endChar)) << c.name;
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

// The names in a folder but the settings file: what a save must not leave behind.
std::set<std::string> Others(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    std::string name = entry.path().filename().string();
    if (name != "setup.ini") names.insert(name);
  }
  return names;
}

// A save that fails at any step leaves the old file byte for byte and no temporary file;
// one whose folder refuses new files writes the settings in place; one that meets a
// taken temporary name takes another.
TEST(SettingsSave, FailuresLeaveTheOldFileAsItWas) {
  using platform::sys::Call;
  using platform::sys::Outcome;
  const std::string old = "old.kvz\r\n@";
  const struct {
    const char* name;
    Call call;
    int error;
    const char* box;  // nullptr: the save succeeds
  } cases[] = {
      {"the temporary file cannot be created", Call::Open, ENOSPC, "I/O error 112."},
      {"the temporary name is taken", Call::Open, EEXIST, nullptr},
      {"the folder takes no new file", Call::Open, EACCES, nullptr},
      {"the permission bits cannot be set", Call::Fchmod, EPERM, "File access denied."},
      {"the write fails", Call::Write, ENOSPC, "I/O error 112."},
      {"the flush fails", Call::Fsync, EIO, "I/O error 1005."},
      {"the close fails", Call::Close, EIO, "I/O error 1005."},
      {"the rename fails", Call::Rename, EXDEV, "I/O error 1018."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir.File("setup.ini"), old);
    bool failed = false;
    platform::sys::SetFaultHook([&](Call call) {
      if (call != c.call || failed) return Outcome::Happen();
      failed = true;
      return Outcome::Fail(c.error);
    });
    std::string box;
    try {
      settings::WriteSettings(dir.Path(), "new.kvz", "#");
    } catch (const platform::Error& error) {
      box = platform::BoxText(error.what());
    }
    platform::sys::SetFaultHook(nullptr);
    EXPECT_TRUE(failed) << "the call was not made";
    EXPECT_EQ(box, c.box ? c.box : "");
    EXPECT_EQ(ReadBytes(dir.File("setup.ini")), c.box ? old : "new.kvz\r\n#");
    EXPECT_EQ(Others(dir), std::set<std::string>{});
    EXPECT_EQ(platform::OpenFileCount(), 0u);
  }
}

// The saved file keeps the old one's permission bits, whatever the process's mask, and a
// settings file that is a symbolic link is saved to its target, the link staying.
TEST(SettingsSave, KeepsPermissionBitsAndLinks) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  WriteBytes(dir.File("real/settings.txt"), "old.kvz\r\n@");
  ASSERT_EQ(chmod(dir.File("real/settings.txt").c_str(), 0607), 0);
  std::filesystem::create_symlink("real/settings.txt", dir.File("setup.ini"));

  settings::WriteSettings(dir.Path(), "new.kvz", "#");

  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("setup.ini")));
  EXPECT_EQ(std::filesystem::read_symlink(dir.File("setup.ini")), "real/settings.txt");
  EXPECT_EQ(ReadBytes(dir.File("real/settings.txt")), "new.kvz\r\n#");
  struct stat info {};
  ASSERT_EQ(stat(dir.File("real/settings.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0607u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("real")), {}), 1);
}

// A save killed at any of its calls leaves the old settings file or the whole new one,
// never a cut one: a child process saves and is killed by the seam at call k.
TEST(SettingsSave, KilledAtAnyCallLeavesTheOldFileOrTheNewOne) {
  const std::string old = "old.kvz\r\n@";
  const std::string saved = "new.kvz\r\n#";
  TempDir dir;
  std::vector<platform::sys::Call> calls;
  {
    WriteBytes(dir.File("setup.ini"), old);
    platform::sys::SetFaultHook([&](platform::sys::Call call) {
      calls.push_back(call);
      return platform::sys::Outcome::Happen();
    });
    settings::WriteSettings(dir.Path(), "new.kvz", "#");
    platform::sys::SetFaultHook(nullptr);
  }
  std::size_t rename = 0;
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    if (calls[k - 1] == platform::sys::Call::Rename) rename = k;
  }
  ASSERT_NE(rename, 0u);
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    SCOPED_TRACE("killed at call " + std::to_string(k) + " of " + std::to_string(calls.size()));
    WriteBytes(dir.File("setup.ini"), old);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::size_t made = 0;
      platform::sys::SetFaultHook([&](platform::sys::Call) {
        if (++made == k) raise(SIGKILL);
        return platform::sys::Outcome::Happen();
      });
      try {
        settings::WriteSettings(dir.Path(), "new.kvz", "#");
      } catch (...) {
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Killed before the rename is made, the old file stands; after it, the new one.
    EXPECT_EQ(ReadBytes(dir.File("setup.ini")), k <= rename ? old : saved);
    for (const std::string& name : Others(dir)) std::filesystem::remove(dir.File(name));
  }
}

}  // namespace
