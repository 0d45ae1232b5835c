// The settings file on Windows: the save's steps as Win32 calls, each failed through the
// seam (platform/syscalls_win.*) with the code Windows gives.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "platform/errors.h"
#include "platform/fault_hook.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "settings/settings_file.h"
#include "tests/settings_save_faults.h"
#include "tests/support/fault_plan.h"
#include "tests/support/test_support.h"

namespace {

using platform::sys::Call;
using platform::sys::Outcome;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// A save that fails at any step leaves the old setup.ini byte for byte and no temporary
// file beside it; one whose folder refuses the temporary file writes the settings in
// place; one that meets a taken temporary name takes another. The save looks at the old
// file with an open first, so the temporary file's open is the second.
TEST(SettingsSave, FailuresLeaveTheOldFileAsItWas) {
  const std::string old = "old.kvz\r\n@";
  const struct {
    const char* name;
    Call call;
    int nth;  // which call of that kind fails
    DWORD error;
    const char* box;  // nullptr: the save succeeds
  } cases[] = {
      {"the old file cannot be opened", Call::Open, 1, ERROR_ACCESS_DENIED, "File access denied."},
      {"the old file is held open elsewhere", Call::Open, 1, ERROR_SHARING_VIOLATION,
       "I/O error 32."},
      {"the temporary file cannot be created", Call::Open, 2, ERROR_DISK_FULL, "I/O error 112."},
      {"the temporary name is taken", Call::Open, 2, ERROR_FILE_EXISTS, nullptr},
      {"the folder takes no new file", Call::Open, 2, ERROR_ACCESS_DENIED, nullptr},
      {"the write fails", Call::Write, 1, ERROR_DISK_FULL, "I/O error 112."},
      {"the flush fails", Call::Fsync, 1, ERROR_WRITE_FAULT, "I/O error 29."},
      {"the close fails", Call::Close, 2, ERROR_WRITE_FAULT, "I/O error 29."},
      {"the move fails", Call::Rename, 1, ERROR_ACCESS_DENIED, "File access denied."},
      {"the move meets the old file held open", Call::Rename, 1, ERROR_SHARING_VIOLATION,
       "I/O error 32."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir.File("setup.ini"), old);
    settings_save::ExpectLeft(
        dir, old, c.box,
        settings_save::SaveWithFailure(dir, c.call, c.nth, static_cast<int>(c.error)));
  }
}

// The save's calls in order: the look at the old file (an open, which finds none when the
// save is made anew), the temporary file created, written, flushed and closed, then moved
// over the old one.
TEST(SettingsSave, MakesTheNewFileBesideTheOldAndMovesItOver) {
  for (bool oldFile : {true, false}) {
    SCOPED_TRACE(oldFile ? "over an old file" : "anew");
    TempDir dir;
    if (oldFile) WriteBytes(dir.File("setup.ini"), "old.kvz\r\n@");
    std::string calls;
    platform::sys::SetFaultHook([&](Call call) {
      calls += std::string(calls.empty() ? "" : " ") + testing_support::CallName(call);
      return Outcome::Happen();
    });
    settings::WriteSettings(dir.Path(), "new.kvz", "#");
    platform::sys::SetFaultHook(nullptr);
    EXPECT_EQ(calls, std::string(oldFile ? "open fstat close " : "open ") +
                         "open write fsync close rename");
    EXPECT_EQ(ReadBytes(dir.File("setup.ini")), "new.kvz\r\n#");
    EXPECT_EQ(testing_support::NamesBut(dir, "setup.ini"), std::set<std::string>{});
  }
}

// A settings file this process holds open (the run reads it) is refused by the system's
// sharing rule before anything is written, and no temporary file is left.
TEST(SettingsSave, ASettingsFileHeldOpenIsRefusedAndKept) {
  TempDir dir;
  const std::string old = "old.kvz\r\n@";
  WriteBytes(dir.File("setup.ini"), old);
  platform::TextFile reading;
  reading.Bind(dir.File("setup.ini"));
  reading.OpenForRead();
  std::string box;
  try {
    settings::WriteSettings(dir.Path(), "new.kvz", "#");
  } catch (const platform::Error& error) {
    box = platform::BoxText(error.what());
  }
  reading.CloseText();
  EXPECT_EQ(box, "I/O error 32.");
  EXPECT_EQ(ReadBytes(dir.File("setup.ini")), old);
  EXPECT_EQ(testing_support::NamesBut(dir, "setup.ini"), std::set<std::string>{});
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

}  // namespace
