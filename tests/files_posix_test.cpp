// The file layer on POSIX: what only it has. Sharing is kept by the process's own table
// of open files, by device and inode, so links of a file held open are the same file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/errors.h"
#include "platform/syscalls_posix.h"
#include "platform/text_file.h"
#include "tests/files_platform.h"

namespace files_test {

using platform::Access;
using platform::TextFile;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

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

}  // namespace
}  // namespace files_test
