// The settings file on Windows: the save's steps as Win32 calls, each failed through the
// seam (platform/syscalls_win.*) with the code Windows gives.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "platform/errors.h"
#include "platform/fault_hook.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "platform/text_file.h"
#include "settings/settings_file.h"
#include "tests/settings/settings_save_faults.h"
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
// save is made anew, then what it is and its attributes), the temporary file created, written,
// flushed and closed, then moved over the old one, whose backup is then removed.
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
    EXPECT_EQ(calls, std::string(oldFile ? "open fstat fstat close " : "open ") +
                         "open write fsync close rename" + (oldFile ? " unlink" : ""));
    EXPECT_EQ(ReadBytes(dir.File("setup.ini")), "new.kvz\r\n#");
    EXPECT_EQ(testing_support::NamesBut(dir, "setup.ini"), std::set<std::string>{});
  }
}

// The saved file keeps the old one's attributes: a hidden setup.ini stays hidden. A
// read-only one is refused, as any file the program may not write, and stays as it was.
TEST(SettingsSave, KeepsTheOldFilesAttributes) {
  const std::string old = "old.kvz\r\n@";
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
  const struct {
    const char* name;
    DWORD attributes;
    const char* box;  // nullptr: the save succeeds
  } cases[] = {
      {"hidden", FILE_ATTRIBUTE_HIDDEN, nullptr},
      {"hidden and a system file", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, nullptr},
      {"read-only", FILE_ATTRIBUTE_READONLY, "File access denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.File("setup.ini");
    WriteBytes(file, old);
    ASSERT_TRUE(::SetFileAttributesA(file.c_str(), c.attributes));
    std::string box =
        testing_support::BoxTextOf([&] { settings::WriteSettings(dir.Path(), "new.kvz", "#"); });
    EXPECT_EQ(box, c.box ? c.box : "");
    EXPECT_EQ(::GetFileAttributesA(file.c_str()) & kept, c.attributes);
    EXPECT_EQ(ReadBytes(file), c.box ? old : "new.kvz\r\n#");
    EXPECT_EQ(testing_support::NamesBut(dir, "setup.ini"), std::set<std::string>{});
    ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder goes
  }
}

// ReplaceFileW's failures, each with what it leaves on the disk (made here before the call
// is failed): the old file whole, or the new one in place, never neither, and no other
// file beside it. Where the old file has left its name, the new one is moved there; where
// that fails too, the old one is put back from the backup name the system moved it to,
// or, when it is gone, the new contents stay in the temporary file rather than be lost.
TEST(SettingsSave, AFailedReplaceLeavesTheOldFileOrTheNewOne) {
  const std::string old = "old.kvz\r\n@";
  const std::string saved = "new.kvz\r\n#";
  // What the replace left of the old file: the system moves it to the backup name, the
  // temporary file's name and "~".
  enum class Old { Kept, Removed, MovedAside };
  const struct {
    const char* name;
    Old old;
    DWORD error;      // ReplaceFileW's; 0: the call is made
    DWORD moveError;  // the move after it, when one is made; 0: the move is made
    const char* box;  // nullptr: the save succeeds
    std::map<std::string, std::string> left;  // the folder's files and their bytes
  } cases[] = {
      {"the old file cannot be removed",
       Old::Kept,
       ERROR_UNABLE_TO_REMOVE_REPLACED,
       0,
       "I/O error 1175.",
       {{"setup.ini", old}}},
      {"the new file takes not the name, the old one is gone",
       Old::Removed,
       ERROR_UNABLE_TO_MOVE_REPLACEMENT,
       0,
       nullptr,
       {{"setup.ini", saved}}},
      {"the new file takes not the name, the old one is moved aside",
       Old::MovedAside,
       ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
       0,
       nullptr,
       {{"setup.ini", saved}}},
      {"the old file is moved aside and the new one cannot be moved",
       Old::MovedAside,
       ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
       ERROR_ACCESS_DENIED,
       "File access denied.",
       {{"setup.ini", old}}},
      {"the old file is gone and the new one cannot be moved",
       Old::Removed,
       ERROR_UNABLE_TO_MOVE_REPLACEMENT,
       ERROR_ACCESS_DENIED,
       "File access denied.",
       {{"(temporary)", saved}}},
      {"the old file was removed by another program meanwhile",
       Old::Removed,
       0,
       0,
       nullptr,
       {{"setup.ini", saved}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.File("setup.ini");
    WriteBytes(file, old);
    int moves = 0;
    platform::sys::SetFaultHook([&](Call call) {
      if (call != Call::Rename) return Outcome::Happen();
      ++moves;
      if (moves == 2) return c.moveError ? Outcome::Fail(c.moveError) : Outcome::Happen();
      if (moves > 2) return Outcome::Happen();  // the old file put back
      if (c.old == Old::Removed) std::remove(file.c_str());
      if (c.old == Old::MovedAside) {
        for (const std::string& name : testing_support::Entries(dir.Path())) {
          if (name.rfind(".setup.ini.", 0) == 0) {
            std::rename(file.c_str(), dir.File(name + "~").c_str());
          }
        }
      }
      return c.error ? Outcome::Fail(static_cast<int>(c.error)) : Outcome::Happen();
    });
    std::string box =
        testing_support::BoxTextOf([&] { settings::WriteSettings(dir.Path(), "new.kvz", "#"); });
    platform::sys::SetFaultHook(nullptr);
    EXPECT_EQ(box, c.box ? c.box : "");
    std::map<std::string, std::string> left;
    for (const std::string& name : testing_support::Entries(dir.Path())) {
      left[name.rfind(".setup.ini.", 0) == 0 ? "(temporary)" : name] = ReadBytes(dir.File(name));
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(platform::OpenFileCount(), 0u);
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
  std::string box =
      testing_support::BoxTextOf([&] { settings::WriteSettings(dir.Path(), "new.kvz", "#"); });
  reading.CloseText();
  EXPECT_EQ(box, "I/O error 32.");
  EXPECT_EQ(ReadBytes(dir.File("setup.ini")), old);
  EXPECT_EQ(testing_support::NamesBut(dir, "setup.ini"), std::set<std::string>{});
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

}  // namespace
