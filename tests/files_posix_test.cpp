// The file layer on POSIX: what only it has. Sharing is kept by the process's own table
// of open files, by device and inode, so links of a file held open are the same file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/errors.h"
#include "platform/text_file.h"
#include "tests/files_platform.h"

namespace files_test {

using platform::Access;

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

TEST(FileWrite, FullDeviceFailsWithItsCodeWhenTheBytesAreHandedOver) {
  if (!testing_support::Exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  platform::TextFile file;
  file.Bind("/dev/full");
  file.OpenForAppend();
  file.PutLine("does not fit");
  try {
    file.CloseText();
    ADD_FAILURE() << "writing to a full device succeeded";
  } catch (const platform::InOutError& error) {
    EXPECT_EQ(error.Code(), 112);
  }
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

}  // namespace
}  // namespace files_test
