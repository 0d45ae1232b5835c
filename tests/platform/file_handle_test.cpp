// The owner of a system file handle: it closes its file once, through the system-call
// seam, whichever way it lets go of it, and never one it has given away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/files.h"
#include "tests/platform/files_platform.h"
#include "tests/support/fault_plan.h"
#include "tests/support/test_support.h"

namespace files_test {
namespace {

using platform::FileHandle;
using platform::PlatformFile;
using platform::sys::Call;
using testing_support::FaultPlan;
using testing_support::TempDir;

std::size_t Closes(const FaultPlan& plan) {
  return static_cast<std::size_t>(
      std::count(plan.Calls().begin(), plan.Calls().end(), Call::Close));
}

TEST(FileHandle, ClosesItsFileOnceWhicheverWayItLetsGo) {
  TempDir dir;
  testing_support::WriteBytes(dir.File("a"), "a");
  const std::string name = dir.File("a");
  const struct {
    const char* name;
    std::size_t files;  // opened for the case, each handed to a FileHandle
    void (*body)(FileHandle* handles);
  } cases[] = {
      {"destroyed", 1, [](FileHandle*) {}},
      {"closed, then destroyed", 1, [](FileHandle* h) { EXPECT_TRUE(h[0].Close()); }},
      {"closed twice", 1,
       [](FileHandle* h) {
         EXPECT_TRUE(h[0].Close());
         EXPECT_TRUE(h[0].Close());
       }},
      {"moved into a new handle", 1,
       [](FileHandle* h) {
         FileHandle taken(std::move(h[0]));
         EXPECT_FALSE(h[0].IsValid());
         EXPECT_TRUE(taken.IsValid());
       }},
      {"moved onto a handle that holds a file", 2,
       [](FileHandle* h) {
         PlatformFile first = h[0].Get();
         h[1] = std::move(h[0]);
         EXPECT_EQ(h[1].Get(), first);
         EXPECT_FALSE(h[0].IsValid());
       }},
      {"moved onto itself", 1,
       [](FileHandle* h) {
         FileHandle& same = h[0];
         h[0] = std::move(same);
         EXPECT_TRUE(h[0].IsValid());
       }},
      {"reset to another file", 2, [](FileHandle* h) { h[0].Reset(h[1].Release()); }},
      {"released, and closed by its next owner", 1,
       [](FileHandle* h) {
         PlatformFile file = h[0].Release();
         EXPECT_FALSE(h[0].IsValid());
         FileHandle owner(file);
       }},
  };
  for (const auto& c : cases) {
    const std::size_t before = testing_support::OpenDescriptorCount();
    FaultPlan counted;
    {
      FileHandle handles[2];
      for (std::size_t k = 0; k < c.files; ++k) {
        handles[k].Reset(OpenForReading(name));
        ASSERT_TRUE(handles[k].IsValid()) << c.name;
      }
      c.body(handles);
    }
    EXPECT_EQ(Closes(counted), c.files) << c.name;
    EXPECT_EQ(testing_support::OpenDescriptorCount(), before) << c.name;
  }
}

// The system releases a file even when its close fails: so does the handle, which holds
// nothing afterwards and closes nothing more.
TEST(FileHandle, AFailedCloseIsReportedAndTheFileIsGoneAllTheSame) {
  TempDir dir;
  testing_support::WriteBytes(dir.File("a"), "a");
  const std::size_t before = testing_support::OpenDescriptorCount();
  const int error = testing_support::SystemErrors().front().error;
  FaultPlan failed(1, platform::sys::Outcome::Fail(error), false, {Call::Close});
  {
    FileHandle handle(OpenForReading(dir.File("a")));
    ASSERT_TRUE(handle.IsValid());
    EXPECT_FALSE(handle.Close());
    EXPECT_FALSE(handle.IsValid());
  }
  EXPECT_EQ(Closes(failed), 1u);
  EXPECT_EQ(testing_support::OpenDescriptorCount(), before);
}

// A value that is no file (the result of a failed open: -1 on POSIX; on Windows
// INVALID_HANDLE_VALUE, and null) is held as no file: not valid, given as it is to the
// handle and by Reset, and never closed.
TEST(FileHandle, AValueThatIsNoFileIsHeldAsNone) {
  const struct {
    const char* name;
    PlatformFile value;
  } cases[] = {
#if defined(_WIN32)
    {"INVALID_HANDLE_VALUE", reinterpret_cast<PlatformFile>(std::intptr_t{-1})},
    {"null", nullptr},
#else
    {"-1", -1},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FaultPlan counted;
    {
      FileHandle given(c.value);
      EXPECT_FALSE(given.IsValid());
      FileHandle reset;
      reset.Reset(c.value);
      EXPECT_FALSE(reset.IsValid());
      EXPECT_TRUE(reset.Close());
      EXPECT_EQ(given.Release(), platform::kNoFile);
    }
    EXPECT_EQ(Closes(counted), 0u);
  }
}

}  // namespace
}  // namespace files_test
