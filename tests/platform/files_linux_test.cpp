// The file layer on POSIX: what only it has. Sharing is kept by the process's own table
// of open files, by device and inode, so links of a file held open are the same file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/syscalls_linux.h"
#include "platform/testing.h"
#include "platform/text_file.h"
#include "tests/platform/files_platform.h"

namespace files_test {

using platform::Access;
using platform::TextFile;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

platform::PlatformFile OpenForReading(const std::string& name) {
  return ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
}

std::vector<OpenCase> PlatformOpenCases(const testing_support::TempDir& dir) {
  return {{"a name too long", dir.File(std::string(300, 'n')), Access::CreateFresh, 3}};
}

std::vector<SharingCase> PlatformSharingCases(const testing_support::TempDir& dir,
                                              const std::string& file) {
  EXPECT_EQ(::link(file.c_str(), dir.File("hard.html").c_str()), 0);
  std::filesystem::create_symlink(file, dir.File("soft.html"));
  return {
      {"create a hard link of a file read", Access::Read, dir.File("hard.html"),
       Access::CreateFresh, 32},
      {"create a symbolic link of a file read", Access::Read, dir.File("soft.html"),
       Access::CreateFresh, 32},
      {"read a link of a file written", Access::Append, dir.File("soft.html"), Access::Read, 32},
  };
}

namespace {

// Past the file-size limit a write fails as on a full disk, and the process lives on
// (the signal that would end it is ignored); the bytes that fit stay.
TEST(FileWrite, FileSizeLimitFailsWithTheFullDiskCodeAndKeepsWhatFits) {
  TempDir dir;
  const std::string name = dir.File("page.html");
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limit = saved;
  limit.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  TextFile file;
  file.Bind(name);
  file.CreateFresh();
  file.PutLine("more than ten bytes");
  int code = 0;
  try {
    file.CloseText();
  } catch (const platform::InOutError& error) {
    code = error.Code();
  }
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(code, 112);
  EXPECT_EQ(ReadBytes(name), "more than ");
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// Where the system refuses statx, fstat takes its place from then on, and the identity
// the sharing rules need still comes through.
TEST(FileOpen, FstatStandsInWhereStatxIsRefused) {
  TempDir dir;
  const std::string name = dir.File("page.html");
  WriteBytes(name, "text");
  for (int refusal : {ENOSYS, EPERM}) {
    SCOPED_TRACE(refusal);
    platform::sys::ResetFstatFallback();
    int asked = 0;
    platform::sys::SetFaultHook([&](platform::sys::Call call) {
      if (call != platform::sys::Call::Fstat) return platform::sys::Outcome::Happen();
      ++asked;
      return asked == 1 ? platform::sys::Outcome::Fail(refusal) : platform::sys::Outcome::Happen();
    });
    platform::OsFile reader;
    reader.Open(name, Access::Read);
    EXPECT_TRUE(platform::sys::FstatFallback());
    platform::OsFile writer;
    try {
      writer.Open(dir.File("./page.html"), Access::Append);
      ADD_FAILURE() << "a file open for reading was opened for writing";
    } catch (const platform::InOutError& error) {
      EXPECT_EQ(error.Code(), 32);
    }
    // statx was tried once; fstat answered for the first open and for the second.
    EXPECT_EQ(asked, 3);
    platform::sys::SetFaultHook(nullptr);
  }
  platform::sys::ResetFstatFallback();
}

// A failure names the file it concerns, as the program passed the name: an open, a
// read, a write and a close of a file, and every step of a save (named by the settings
// file, not by its temporary file). The absent standard stream has no name.
TEST(FileErrors, NameTheFileTheyConcern) {
  using platform::sys::Call;
  TempDir dir;
  WriteBytes(dir.File("source.html"), "text");
  WriteBytes(dir.File("setup.ini"), "old.kvz\r\n#");
  const std::string page = dir.File("page.html");
  const struct {
    const char* name;
    Call call;  // the first call of this kind fails with EIO
    std::function<void()> action;
    std::string fileName;
    // What the failure says, naming no file: EIO's text, the call failed and not another
    // one met on the way; the absent stream is refused before any call is made.
    const char* message = "I/O error 1005";
  } cases[] = {
      {"open of a missing file", Call::Open,
       [&] { platform::OsFile().Open(dir.File("none/x.html"), Access::Read); },
       dir.File("none/x.html")},
      {"read", Call::Read,
       [&] {
         platform::OsFile file;
         file.Open(dir.File("source.html"), Access::Read);
         char buffer[8];
         file.Read(buffer, sizeof buffer);
       },
       dir.File("source.html")},
      {"write", Call::Write,
       [&] {
         platform::OsFile file;
         file.Open(page, Access::CreateFresh);
         file.Write("x", 1);
       },
       page},
      {"close", Call::Close,
       [&] {
         platform::OsFile file;
         file.Open(page, Access::Append);
         file.Close();
       },
       page},
      {"save", Call::Rename,
       [&] {
         platform::FileReplacement file;
         file.Open(dir.File("setup.ini"));
         file.Commit();
       },
       dir.File("setup.ini")},
      {"read of the absent standard stream", Call::Read,
       [&] {
         platform::OsFile file;
         file.Open("", Access::Read);
         char buffer[8];
         file.Read(buffer, sizeof buffer);
       },
       "", "I/O error 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool failed = false;
    platform::sys::SetFaultHook([&](Call made) {
      if (made != c.call || failed) return platform::sys::Outcome::Happen();
      failed = true;
      return platform::sys::Outcome::Fail(EIO);
    });
    std::string fileName = "(no error)";
    try {
      c.action();
    } catch (const platform::InOutError& error) {
      fileName = error.FileName();
      EXPECT_STREQ(error.what(), c.message);
    }
    platform::sys::SetFaultHook(nullptr);
    EXPECT_EQ(fileName, c.fileName);
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// What descriptors 0, 1 and 2 stand for: "(closed)", or the file they are open on.
std::array<std::string, 3> StandardStreams() {
  std::array<std::string, 3> streams;
  for (int fd = 0; fd < 3; ++fd) {
    std::error_code error;
    auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    streams[fd] = error ? "(closed)" : target.string();
  }
  return streams;
}

// A process started with its standard streams closed: no file the layer opens takes
// their places (a warning written to standard error would land in it), whether read,
// written, appended to or saved; the places get /dev/null instead. Under a limit of three
// descriptors there is no room above them: the open fails as with too many files open,
// and the temporary file a save had begun to create is gone.
TEST(FileOpen, NoFileTakesTheDescriptorOfAStandardStream) {
  TempDir dir;
  WriteBytes(dir.File("source.html"), "text");
  const std::string page = dir.File("page.html");
  // The test's own streams, put aside and back so that its output still goes out.
  int saved[3];
  for (int fd = 0; fd < 3; ++fd) {
    saved[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ASSERT_GE(saved[fd], 0);
  }
  std::vector<std::array<std::string, 3>> seen;
  std::string limitBox;
  std::set<std::string> leftUnderTheLimit;
  {
    for (int fd = 0; fd < 3; ++fd) ::close(fd);
    platform::OsFile source;
    source.Open(dir.File("source.html"), Access::Read);
    seen.push_back(StandardStreams());
    platform::OsFile created;
    created.Open(page, Access::CreateFresh);
    seen.push_back(StandardStreams());
    created.Close();
    source.Close();
    for (int fd = 0; fd < 3; ++fd) ::close(fd);
    platform::OsFile appended;
    appended.Open(page, Access::Append);
    seen.push_back(StandardStreams());
    appended.Close();
    for (int fd = 0; fd < 3; ++fd) ::close(fd);
    {
      platform::FileReplacement settings;
      settings.Open(dir.File("setup.ini"));
      seen.push_back(StandardStreams());
      settings.Write("x", 1);
      settings.Commit();
    }

    ::close(0);
    struct rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    struct rlimit three = limit;
    three.rlim_cur = 3;
    ::setrlimit(RLIMIT_NOFILE, &three);
    limitBox = testing_support::BoxTextOf([&] {
      platform::FileReplacement settings;
      settings.Open(dir.File("new.ini"));
    });
    ::setrlimit(RLIMIT_NOFILE, &limit);
    leftUnderTheLimit = testing_support::NamesBut(dir, "setup.ini");
  }
  for (int fd = 0; fd < 3; ++fd) {
    ::dup2(saved[fd], fd);
    ::close(saved[fd]);
  }
  const char* steps[] = {"read", "created", "appended", "saved"};
  for (std::size_t k = 0; k < seen.size(); ++k) {
    for (const std::string& stream : seen[k]) {
      EXPECT_TRUE(stream == "(closed)" || stream == "/dev/null")
          << steps[k] << ": a standard stream's descriptor is open on " << stream;
    }
  }
  EXPECT_EQ(ReadBytes(dir.File("setup.ini")), "x");
  EXPECT_EQ(limitBox, "Too many open files.");
  EXPECT_EQ(leftUnderTheLimit, (std::set<std::string>{"page.html", "source.html"}));
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// The errors a test cannot make the system give for real (a quota met, the system's table
// of open files full, a read-only mount) reach the program as their codes, given at the
// open by the seam: each errno the layer names as its own code, and one it does not
// name above 1000.
TEST(FileOpen, EachErrnoGivesItsCode) {
  TempDir dir;
  WriteBytes(dir.File("file"), "x");
  const struct {
    const char* name;
    int error;
    int code;
  } cases[] = {
      {"ENOTDIR", ENOTDIR, 3}, {"ENAMETOOLONG", ENAMETOOLONG, 3},
      {"EMFILE", EMFILE, 4},   {"ENFILE", ENFILE, 4},
      {"EACCES", EACCES, 5},   {"EPERM", EPERM, 5},
      {"EISDIR", EISDIR, 5},   {"ENXIO", ENXIO, 5},
      {"EBADF", EBADF, 6},     {"EROFS", EROFS, 19},
      {"ENOSPC", ENOSPC, 112}, {"EDQUOT", EDQUOT, 112},
      {"EFBIG", EFBIG, 112},   {"EIO", EIO, 1000 + EIO},
  };
  for (const auto& c : cases) {
    platform::sys::SetFaultHook([&c](platform::sys::Call call) {
      return call == platform::sys::Call::Open ? platform::sys::Outcome::Fail(c.error)
                                               : platform::sys::Outcome::Happen();
    });
    const int code = OpenCode(dir.File("file"), Access::Append);
    platform::sys::SetFaultHook(nullptr);
    EXPECT_EQ(code, c.code) << c.name;
  }
  EXPECT_EQ(ReadBytes(dir.File("file")), "x");
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A save follows the sharing rule as every open does: the settings file held open by this
// process, for reading as for writing, is not replaced (32), and nothing is made beside
// it; once it is closed the save goes on.
TEST(FileReplacement, IsRefusedWhileThisProcessHoldsTheFileOpen) {
  TempDir dir;
  const std::string settings = dir.File("setup.ini");
  for (Access held : {Access::Read, Access::Append}) {
    WriteBytes(settings, "old");
    {
      platform::OsFile open;
      open.Open(settings, held);
      const std::string box = testing_support::BoxTextOf([&] {
        platform::FileReplacement save;
        save.Open(settings);
      });
      EXPECT_EQ(box, "I/O error 32.") << (held == Access::Read ? "read" : "written");
    }
    EXPECT_EQ(ReadBytes(settings), "old");
    EXPECT_EQ(testing_support::NamesBut(dir, "setup.ini"), std::set<std::string>{});
    platform::FileReplacement save;
    save.Open(settings);
    save.Write("new", 3);
    save.Commit();
    EXPECT_EQ(ReadBytes(settings), "new");
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A folder that takes no new file, refused either way the system refuses it (EACCES for
// its permission bits, EPERM for an attribute or a security module), has the settings
// written in place; another failure of the temporary file's create fails the save. A
// loop of symbolic links fails as the system fails a name in one (ELOOP), with nothing
// made.
TEST(FileReplacement, AFolderThatTakesNoNewFileHasTheFileWrittenInPlace) {
  TempDir dir;
  const std::string settings = dir.File("setup.ini");
  const struct {
    const char* name;
    int error;  // of the first open of the save, the temporary file's
    const char* box;
    const char* bytes;
  } cases[] = {
      {"EACCES", EACCES, "", "new"},
      {"EPERM", EPERM, "", "new"},
      {"EIO", EIO, "I/O error 1005.", "old"},
  };
  for (const auto& c : cases) {
    WriteBytes(settings, "old");
    // The save's open of the old file, to ask whether it may be written, happens; the
    // temporary file's create is refused.
    platform::sys::SetFaultHook([&c, opens = 0](platform::sys::Call call) mutable {
      if (call == platform::sys::Call::Open && ++opens == 2) {
        return platform::sys::Outcome::Fail(c.error);
      }
      return platform::sys::Outcome::Happen();
    });
    const std::string box = testing_support::BoxTextOf([&] {
      platform::FileReplacement save;
      save.Open(settings);
      save.Write("new", 3);
      save.Commit();
    });
    platform::sys::SetFaultHook(nullptr);
    EXPECT_EQ(box, c.box) << c.name;
    EXPECT_EQ(ReadBytes(settings), c.bytes) << c.name;
    EXPECT_EQ(testing_support::NamesBut(dir, "setup.ini"), std::set<std::string>{}) << c.name;
  }
  std::filesystem::create_symlink("loop.ini", dir.File("loop.ini"));
  const std::string box = testing_support::BoxTextOf([&] {
    platform::FileReplacement save;
    save.Open(dir.File("loop.ini"));
  });
  EXPECT_EQ(box, "I/O error " + std::to_string(1000 + ELOOP) + ".");
  EXPECT_EQ(testing_support::NamesBut(dir, "setup.ini"), std::set<std::string>{"loop.ini"});
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// Only a file system of a block device of this machine stamps its changes by this
// machine's clock: a file read on one whose device has no such number (tmpfs here) is
// never taken to show its later changes, however old its stamp, and its bytes are read
// again at every open.
TEST(FileOpen, ChangesShowOnlyOnAFileSystemOfABlockDevice) {
  TempDir dir;
  struct stat info {};
  if (::stat(dir.Path().c_str(), &info) != 0 || major(info.st_dev) == 0) {
    GTEST_SKIP() << "the tests' folder is on no block device";
  }
  char shmName[] = "/dev/shm/tamblet-stamp-XXXXXX";
  const int fd = ::mkstemp(shmName);
  if (fd < 0) GTEST_SKIP() << "no /dev/shm to make a file in";
  ::close(fd);
  struct stat shm {};
  const bool onTmpfs = ::stat(shmName, &shm) == 0 && major(shm.st_dev) == 0;
  WriteBytes(dir.File("file"), "x");
  // Waited for until the coarse clock has passed both files' change times (a change may be
  // stamped by a finer reading of it), so that with no margin both are old enough.
  std::int64_t changed = 0;
  for (const std::string& name : {dir.File("file"), std::string(shmName)}) {
    struct stat stamped {};
    ASSERT_EQ(::stat(name.c_str(), &stamped), 0);
    changed = std::max<std::int64_t>(
        changed, std::int64_t{stamped.st_ctim.tv_sec} * 1000000000 + stamped.st_ctim.tv_nsec);
  }
  for (int waits = 0; platform::CoarseClockNow() <= changed; ++waits) {
    ASSERT_LT(waits, 10000) << "the coarse clock did not pass the files' change times";
    ::usleep(1000);
  }
  const std::int64_t margin = platform::SetChangeStampMargin(0);
  bool onDisk = false;
  bool onShm = true;
  {
    platform::OsFile disk;
    disk.Open(dir.File("file"), Access::Read);
    onDisk = disk.ChangesWillShow();
    platform::OsFile shared;
    shared.Open(shmName, Access::Read);
    onShm = shared.ChangesWillShow();
  }
  platform::SetChangeStampMargin(margin);
  ::unlink(shmName);
  EXPECT_TRUE(onDisk);
  if (!onTmpfs) GTEST_SKIP() << "/dev/shm is on a device with a number";
  EXPECT_FALSE(onShm);
}

}  // namespace
}  // namespace files_test
