// A settings save with one system call failed through the seam, and the checks of what
// such a save leaves: shared by the POSIX and Windows tables of the save's steps.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/errors.h"
#include "platform/fault_hook.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "settings/settings_file.h"
#include "tests/support/test_support.h"

namespace settings_save {

struct FailedSave {
  bool failed = false;  // the call was made, and failed
  std::string box;      // the box's text of the error, or empty when the save succeeded
};

// Saves "new.kvz" and "#" into dir, the nth call of kind call failing with error.
inline FailedSave SaveWithFailure(const testing_support::TempDir& dir, platform::sys::Call call,
                                  int nth, int error) {
  using platform::sys::Outcome;
  FailedSave save;
  int seen = 0;
  platform::sys::SetFaultHook([&](platform::sys::Call made) {
    if (made != call || save.failed || ++seen != nth) return Outcome::Happen();
    save.failed = true;
    return Outcome::Fail(error);
  });
  save.box =
      testing_support::BoxTextOf([&] { settings::WriteSettings(dir.Path(), "new.kvz", "#"); });
  platform::sys::SetFaultHook(nullptr);
  return save;
}

// A failed save (box given) leaves the old file byte for byte, a successful one the new
// file; either leaves no other file beside it and nothing open.
inline void ExpectLeft(const testing_support::TempDir& dir, const std::string& old, const char* box,
                       const FailedSave& save) {
  EXPECT_TRUE(save.failed) << "the call was not made";
  EXPECT_EQ(save.box, box ? box : "");
  EXPECT_EQ(testing_support::ReadBytes(dir.File("setup.ini")), box ? old : "new.kvz\r\n#");
  EXPECT_EQ(testing_support::NamesBut(dir, "setup.ini"), std::set<std::string>{});
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

}  // namespace settings_save
