// The settings file on POSIX: the save's steps as POSIX calls (errno values, permission
// bits, symbolic links, a process killed on the way).
#include <grp.h>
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
#include "platform/syscalls_linux.h"
#include "platform/testing.h"
#include "settings/settings_file.h"
#include "tests/settings/settings_save_faults.h"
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
// taken temporary name takes another. The save's first open looks at whether the old
// file may be written; the second creates the temporary file.
TEST(SettingsSave, FailuresLeaveTheOldFileAsItWas) {
  using platform::sys::Call;
  const std::string old = "old.kvz\r\n@";
  const struct {
    const char* name;
    Call call;
    int nth;  // the nth call of that kind fails
    int error;
    const char* box;  // nullptr: the save succeeds
  } cases[] = {
      {"the old file may not be written", Call::Open, 1, EACCES, "File access denied."},
      {"the old file is on a read-only mount", Call::Open, 1, EROFS, "I/O error 19."},
      {"the temporary file cannot be created", Call::Open, 2, ENOSPC, "I/O error 112."},
      {"the temporary name is taken", Call::Open, 2, EEXIST, nullptr},
      {"the folder takes no new file", Call::Open, 2, EACCES, nullptr},
      {"the folder is immutable", Call::Open, 2, EPERM, nullptr},
      {"the permission bits cannot be set", Call::Fchmod, 1, EPERM, "File access denied."},
      {"the write fails", Call::Write, 1, ENOSPC, "I/O error 112."},
      {"the flush fails", Call::Fsync, 1, EIO, "I/O error 1005."},
      {"the old file, once looked at, cannot be closed", Call::Close, 1, EIO, "I/O error 1005."},
      {"the new file cannot be closed", Call::Close, 2, EIO, "I/O error 1005."},
      {"the rename fails", Call::Rename, 1, EXDEV, "I/O error 1018."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir.File("setup.ini"), old);
    settings_save::ExpectLeft(dir, old, c.box,
                              settings_save::SaveWithFailure(dir, c.call, c.nth, c.error));
  }
}

// Whether one of the process's descriptors is open on the folder path.
bool FolderOpen(const std::filesystem::path& path) {
  const auto folder = std::filesystem::canonical(path);
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(fd.path(), error) == folder) return true;
  }
  return false;
}

// The rename lasts: after it, the save flushes the folder that records it, through a
// descriptor open on that folder. A failed flush is reported (the new file is in place
// by then); a file system that cannot flush a folder (EINVAL) has the rename alone.
TEST(SettingsSave, FlushesTheFolderAfterTheRename) {
  using platform::sys::Call;
  using platform::sys::Outcome;
  TempDir dir;
  WriteBytes(dir.File("setup.ini"), "old.kvz\r\n@");
  bool renamed = false;
  bool folderFlushed = false;
  platform::sys::SetFaultHook([&](Call made) {
    if (made == Call::Rename) renamed = true;
    if (made == Call::Fsync && renamed && FolderOpen(dir.Path())) folderFlushed = true;
    return Outcome::Happen();
  });
  settings::WriteSettings(dir.Path(), "new.kvz", "#");
  platform::sys::SetFaultHook(nullptr);
  EXPECT_TRUE(folderFlushed);

  const struct {
    int error;
    const char* box;
  } cases[] = {{EIO, "I/O error 1005."}, {EINVAL, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE("the folder's flush fails with " + std::to_string(c.error));
    WriteBytes(dir.File("setup.ini"), "old.kvz\r\n@");
    // The first flush is the new file's, the second the folder's.
    const auto save = settings_save::SaveWithFailure(dir, Call::Fsync, 2, c.error);
    EXPECT_TRUE(save.failed) << "no second flush";
    EXPECT_EQ(save.box, c.box);
    EXPECT_EQ(ReadBytes(dir.File("setup.ini")), "new.kvz\r\n#");
    EXPECT_EQ(Others(dir), std::set<std::string>{});
    EXPECT_EQ(platform::OpenFileCount(), 0u);
  }
}

// A settings file of mode 0444 holding old, in a folder anyone may write.
void MakeReadOnlySettings(const TempDir& dir, const std::string& old) {
  using std::filesystem::perms;
  std::filesystem::permissions(dir.Path(), perms::all);
  WriteBytes(dir.File("setup.ini"), old);
  std::filesystem::permissions(dir.File("setup.ini"),
                               perms::owner_read | perms::group_read | perms::others_read);
}

// What a save over it gives: the box's text, what the file holds, and the other names
// left in the folder.
struct ReadOnlySave {
  std::string box;
  std::string left;
  std::set<std::string> others;
};
ReadOnlySave SaveOverReadOnly(const TempDir& dir) {
  ReadOnlySave save;
  save.box =
      testing_support::BoxTextOf([&] { settings::WriteSettings(dir.Path(), "new.kvz", "#"); });
  save.left = ReadBytes(dir.File("setup.ini"));
  save.others = Others(dir);
  return save;
}

// A settings file the user may not write is refused as the system refuses a write to it,
// although the folder would let a new file be renamed over it, and it stays as it was.
// Root may write it, and saves it. Run as root, a child process takes an ordinary user's
// identity (nobody's) to try it; where it cannot, that part is skipped.
TEST(SettingsSave, AFileTheUserMayNotWriteIsRefusedAndKept) {
  const std::string old = "old.kvz\r\n@";
  const ReadOnlySave refused = {"File access denied.", old, {}};
  if (::geteuid() != 0) {
    TempDir dir;
    MakeReadOnlySettings(dir, old);
    const ReadOnlySave save = SaveOverReadOnly(dir);
    EXPECT_EQ(save.box, refused.box);
    EXPECT_EQ(save.left, refused.left);
    EXPECT_EQ(save.others, refused.others);
    return;
  }
  {
    TempDir dir;
    MakeReadOnlySettings(dir, old);
    const ReadOnlySave save = SaveOverReadOnly(dir);
    EXPECT_EQ(save.box, "") << "root";
    EXPECT_EQ(save.left, "new.kvz\r\n#") << "root";
  }
  TempDir dir;
  MakeReadOnlySettings(dir, old);
  int result[2];
  ASSERT_EQ(::pipe(result), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  constexpr int kNoOrdinaryUser = 77;
  constexpr uid_t kNobody = 65534;
  if (child == 0) {
    ::close(result[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(kNoOrdinaryUser);
    }
    const ReadOnlySave save = SaveOverReadOnly(dir);
    std::string report = save.box + '\n' + save.left + '\n' + std::to_string(save.others.size());
    ssize_t ignored = ::write(result[1], report.data(), report.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(result[1]);
  std::string report;
  char buffer[256];
  for (ssize_t got; (got = ::read(result[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, got);
  ::close(result[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoOrdinaryUser) GTEST_SKIP() << "no ordinary user's identity here";
  EXPECT_EQ(report, refused.box + '\n' + old + "\n0") << "as nobody";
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

// A chain of links is followed as far as the system itself follows one (40 links,
// setup.ini the first): the save goes to the file at its end, every link staying; a loop
// of links is refused, and nothing is left behind.
TEST(SettingsSave, FollowsAChainOfLinksAndRefusesALoop) {
  TempDir dir;
  WriteBytes(dir.File("real.ini"), "old.kvz\r\n@");
  std::filesystem::create_symlink("real.ini", dir.File("link39"));
  for (int k = 38; k >= 1; --k) {
    std::filesystem::create_symlink("link" + std::to_string(k + 1),
                                    dir.File("link" + std::to_string(k)));
  }
  std::filesystem::create_symlink("link1", dir.File("setup.ini"));
  ASSERT_EQ(ReadBytes(dir.File("setup.ini")), "old.kvz\r\n@");  // the system follows it too
  settings::WriteSettings(dir.Path(), "new.kvz", "#");
  EXPECT_EQ(ReadBytes(dir.File("real.ini")), "new.kvz\r\n#");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("setup.ini")));
  EXPECT_EQ(Others(dir).size(), 40u);  // real.ini and 39 links, no temporary file

  TempDir loop;
  std::filesystem::create_symlink("other", loop.File("setup.ini"));
  std::filesystem::create_symlink("setup.ini", loop.File("other"));
  EXPECT_THROW(settings::WriteSettings(loop.Path(), "new.kvz", "#"), platform::InOutError);
  EXPECT_EQ(testing_support::NamesBut(loop, "setup.ini"), std::set<std::string>{"other"});
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A settings file saved where there was none gets the bits every program's new file gets:
// rw for all, less what the process's mask takes away.
TEST(SettingsSave, ANewFileGetsTheBitsTheMaskLeaves) {
  for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    const mode_t before = umask(mask);
    settings::WriteSettings(dir.Path(), "new.kvz", "#");
    umask(before);
    struct stat info {};
    ASSERT_EQ(stat(dir.File("setup.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
  }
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
