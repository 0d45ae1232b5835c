// The settings file on POSIX: the save's steps as POSIX calls (errno values, permission
// bits, symbolic links, a process killed on the way).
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
#include "settings/settings_file.h"
#include "tests/settings_save_faults.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// The names in a folder but the settings file: what a save must not leave behind.
std::set<std::string> Others(const TempDir& dir) {
  return testing_support::NamesBut(dir, "setup.ini");
}

// A save that fails at any step leaves the old file byte for byte and no temporary file;
// one whose folder refuses new files writes the settings in place; one that meets a
// taken temporary name takes another.
TEST(SettingsSave, FailuresLeaveTheOldFileAsItWas) {
  using platform::sys::Call;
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
    settings_save::ExpectLeft(dir, old, c.box,
                              settings_save::SaveWithFailure(dir, c.call, 1, c.error));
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
