// The file layer: failure codes and their messages, the error box's period rule, and the
// sharing rules. Rows and tests only one platform has are in files_linux_test.cpp and
// files_win_test.cpp.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/page_lock.h"
#include "platform/temporary_name.h"
#include "platform/testing.h"
#include "platform/text_file.h"
#include "tests/platform/files_platform.h"
#include "tests/support/fault_plan.h"
#include "tests/support/test_support.h"

namespace files_test {

using platform::Access;
using platform::TextFile;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Each message of the table as the box shows it, raised by an operation that fails with
// its code: a named code's own text, and "I/O error N" for the others.
TEST(FailureMessages, EachFailingOperationShowsItsCodesMessage) {
  TempDir dir;
  WriteBytes(dir.File("file"), "x");
  std::filesystem::create_directory(dir.File("folder"));
  const auto opened = [&dir](void (TextFile::*open)()) {
    auto file = std::make_shared<TextFile>();
    file->Bind(dir.File("file"));
    (file.get()->*open)();
    return file;
  };
  const struct {
    const char* what;
    std::function<void()> action;
    const char* box;
  } cases[] = {
      {"open a missing file",
       [&] {
         TextFile file;
         file.Bind(dir.File("missing"));
         file.OpenForRead();
       },
       "File not found."},
      {"create in a missing folder",
       [&] {
         TextFile file;
         file.Bind(dir.File("nofolder/x"));
         file.CreateFresh();
       },
       "Invalid filename."},
      {"open with every descriptor taken",
       [&] {
         const testing_support::FaultPlan plan(
             1, platform::sys::Outcome::Fail(testing_support::TooManyOpenFilesError()), true,
             {platform::sys::Call::Open});
         TextFile file;
         file.Bind(dir.File("file"));
         file.OpenForRead();
       },
       "Too many open files."},
      {"open a folder",
       [&] {
         TextFile file;
         file.Bind(dir.File("folder"));
         file.OpenForRead();
       },
       "File access denied."},
      {"create a file that is open for reading",
       [&] {
         const auto reading = opened(&TextFile::OpenForRead);
         TextFile file;
         file.Bind(dir.File("file"));
         file.CreateFresh();
       },
       "I/O error 32."},
      {"read from a file open for writing",
       [&] {
         std::string line;
         opened(&TextFile::OpenForAppend)->TakeLine(line);
       },
       "I/O error 104."},
      {"write to a file open for reading", [&] { opened(&TextFile::OpenForRead)->PutLine("x"); },
       "I/O error 105."},
      {"close a file that is not open",
       [&] {
         TextFile file;
         file.Bind(dir.File("file"));
         file.CloseText();
       },
       "I/O error 103."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing_support::BoxTextOf(c.action), c.box) << c.what;
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// The codes of the system's table that no operation of this program fails with (its
// reads stop at the end of the file, its writes report a full disk as the system does,
// and a number that does not convert is its own error): each keeps its text.
TEST(FailureMessages, CodesNothingRaisesKeepTheirTexts) {
  const struct {
    int code;
    const char* box;
  } cases[] = {
      {platform::codes::kReadBeyondEnd, "Read beyond end of file."},
      {platform::codes::kDiskFullOnWrite, "Disk full."},
      {platform::codes::kInvalidNumericInput, "Invalid numeric input."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ErrorBoxText(platform::InOutError(c.code)), c.box) << "code " << c.code;
  }
}

TEST(FailureMessages, BoxAddsAPeriodOnlyAfterBytesThatSortAfterIt) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"File not found", "File not found."},
      {"I/O error 32", "I/O error 32."},
      {"Line number 9 is out of range (1 to 3)", "Line number 9 is out of range (1 to 3)"},
      {"Stop!", "Stop!"},
      {"'' is not a valid integer value", "'' is not a valid integer value."},
      {"ends in a period.", "ends in a period."},
      {"ends in a dash -", "ends in a dash -"},
      {"ends in a slash /", "ends in a slash /."},
      {"Ошибка", "Ошибка."},  // the last byte is above 0x7F
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::BoxText(c.message), c.shown) << "message \"" << c.message << "\"";
  }
}

// A failed allocation reads as the program words it, not as a type name; the name of
// the file a failure concerns stays out of the box's text.
TEST(FailureMessages, AnyErrorHasTheTextTheBoxShows) {
  EXPECT_EQ(platform::ErrorBoxText(std::bad_alloc()), "Out of memory.");
  EXPECT_EQ(platform::ErrorBoxText(platform::InOutError(2, "links.kvz")), "File not found.");
  EXPECT_EQ(platform::ErrorBoxText(std::runtime_error("Stop!")), "Stop!");
}

int OpenCode(const std::string& name, Access access) {
  TextFile file;
  file.Bind(name);
  try {
    if (access == Access::Read) file.OpenForRead();
    if (access == Access::CreateFresh) file.CreateFresh();
    if (access == Access::Append) file.OpenForAppend();
    file.CloseText();
    return 0;
  } catch (const platform::InOutError& error) {
    EXPECT_FALSE(file.IsOpen()) << name << ": a failed open leaves the handle closed";
    return error.Code();
  }
}

TEST(FileOpen, FailuresGiveTheSystemsCodes) {
  TempDir dir;
  WriteBytes(dir.File("file"), "x");
  std::filesystem::create_directory(dir.File("folder"));
  std::vector<OpenCase> cases = {
      {"read a missing file", dir.File("missing"), Access::Read, 2},
      {"append to a missing file", dir.File("missing"), Access::Append, 2},
      {"read in a missing folder", dir.File("nofolder/x"), Access::Read, 3},
      {"create in a missing folder", dir.File("nofolder/x"), Access::CreateFresh, 3},
      {"a file used as a folder", dir.File("file/x"), Access::Read, 3},
      {"a zero byte in the name", dir.File("fi") + std::string(1, '\0') + "le", Access::Read, 3},
      {"read a folder", dir.File("folder"), Access::Read, 5},
      {"create over a folder", dir.File("folder"), Access::CreateFresh, 5},
      {"append to a folder", dir.File("folder"), Access::Append, 5},
      {"read an existing file", dir.File("file"), Access::Read, 0},
  };
  for (OpenCase& c : PlatformOpenCases(dir)) cases.push_back(std::move(c));
  for (const auto& c : cases) {
    EXPECT_EQ(OpenCode(c.path, c.access), c.code) << c.name;
  }
  EXPECT_EQ(ReadBytes(dir.File("file")), "x");
  EXPECT_FALSE(testing_support::Exists(dir.File("fi"))) << "a name is never cut at a zero byte";
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A save's temporary file is made beside its target, in the same folder (so that the
// rename stays on one file system), under the target's name with a dot before it and a
// dot and twelve random letters or digits after it; folders end at any of the delimiters.
TEST(TemporaryNames, LieBesideTheTargetWithTwelveRandomCharacters) {
  const struct {
    const char* target;
    const char* delimiters;
    const char* begins;
  } cases[] = {
      {"setup.ini", "/", ".setup.ini."},
      {"conf/setup.ini", "/", "conf/.setup.ini."},
      {"/setup.ini", "/", "/.setup.ini."},
      {"a/b/setup.ini", "/", "a/b/.setup.ini."},
      {"C:\\conf\\setup.ini", "\\/:", "C:\\conf\\.setup.ini."},
      {"C:setup.ini", "\\/:", "C:.setup.ini."},
  };
  for (const auto& c : cases) {
    const std::string name = platform::TemporaryName(c.target, c.delimiters);
    const std::string begins = c.begins;
    ASSERT_EQ(name.substr(0, begins.size()), begins) << c.target;
    const std::string random = name.substr(begins.size());
    EXPECT_EQ(random.size(), 12u) << name;
    EXPECT_EQ(
        random.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
        std::string::npos)
        << name;
    EXPECT_NE(platform::TemporaryName(c.target, c.delimiters), name) << "a name made twice";
  }
}

TEST(FileOpen, RelativeNamesResolveAgainstTheCurrentDirectoryAtTheOpen) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  WriteBytes(dir.File("sub/rel"), "here");
  testing_support::CurrentDir inside(dir.File("sub"));
  EXPECT_EQ(OpenCode("rel", Access::Read), 0);
  EXPECT_EQ(OpenCode("./rel", Access::Read), 0);
  EXPECT_EQ(OpenCode("../sub/rel", Access::Read), 0);
}

// The first open is held while the second is tried; the second name may be another name
// of the same file.
TEST(FileSharing, SecondOpensFollowTheSharingRules) {
  TempDir dir;
  const std::string original = "line one\r\nline two\r\n";
  const std::string file = dir.File("page.html");
  WriteBytes(file, original);
  std::vector<SharingCase> cases = {
      {"read while read", Access::Read, file, Access::Read, 0},
      {"create while read", Access::Read, file, Access::CreateFresh, 32},
      {"append while read", Access::Read, file, Access::Append, 32},
      {"read while written", Access::Append, file, Access::Read, 32},
      {"append while written", Access::Append, file, Access::Append, 32},
      {"create while written", Access::CreateFresh, file, Access::CreateFresh, 32},
      {"create the same file by another path", Access::Read, dir.Path() + "/./page.html",
       Access::CreateFresh, 32},
  };
  for (SharingCase& c : PlatformSharingCases(dir, file)) cases.push_back(std::move(c));
  for (const auto& c : cases) {
    platform::OsFile held;
    held.Open(file, c.first);
    EXPECT_EQ(OpenCode(c.second, c.then), c.code) << c.name;
    held.Close();
    const bool truncated =
        c.first == Access::CreateFresh || (c.code == 0 && c.then == Access::CreateFresh);
    EXPECT_EQ(ReadBytes(file), truncated ? "" : original)
        << c.name << ": a refused open changes no byte";
    WriteBytes(file, original);
    EXPECT_EQ(OpenCode(c.second, c.then), 0) << c.name << ": open again after the close";
    WriteBytes(file, original);
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A handle opened again, in any way, lets its former file go first: another handle may then
// write it, and only the handle's new file is open.
TEST(FileSharing, AnOpenLetsTheHandlesFormerFileGo) {
  TempDir dir;
  const std::string former = dir.File("former.html");
  const std::string next = dir.File("next.html");
  WriteBytes(next, "line\r\n");
  for (Access access : {Access::Read, Access::Append, Access::CreateFresh}) {
    WriteBytes(former, "line\r\n");
    platform::OsFile handle;
    handle.Open(former, access);
    handle.Open(next, Access::Read);
    EXPECT_EQ(OpenCode(former, Access::CreateFresh), 0) << static_cast<int>(access);
    EXPECT_EQ(platform::OpenFileCount(), 1u) << static_cast<int>(access);
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A failed call carries the system's own number, which a front end gives the system's words
// for, and the name of the file it concerns, whichever step failed: the open, a read, a
// write or the close.
TEST(FileFailures, CarryTheSystemsNumberAndTheFilesName) {
  using platform::sys::Call;
  using platform::sys::Outcome;
  TempDir dir;
  const std::string file = dir.File("page.html");
  WriteBytes(file, "text");
  const struct {
    const char* step;
    Call call;
    Access access;
  } steps[] = {
      {"open", Call::Open, Access::Append},
      {"read", Call::Read, Access::Read},
      {"write", Call::Write, Access::Append},
      {"close", Call::Close, Access::Append},
  };
  for (const testing_support::SystemError& error : testing_support::SystemErrors()) {
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(step.step) + " fails with " + error.name);
      testing_support::FaultPlan plan(1, Outcome::Fail(error.error), false, {step.call});
      platform::OsFile opened;
      try {
        char byte = 0;
        opened.Open(file, step.access);
        if (step.access == Access::Read) opened.Read(&byte, 1);
        if (step.access == Access::Append) opened.Write("x", 1);
        opened.Close();
        ADD_FAILURE() << "no failure";
      } catch (const platform::InOutError& failure) {
        EXPECT_EQ(platform::ErrorBoxText(failure), error.box);
        EXPECT_EQ(failure.SystemError(), error.error);
        EXPECT_EQ(failure.FileName(), file);
      }
    }
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
  // Where the program itself finds a second writer (the sharing table), there is no
  // number of the system's; on Windows the system finds it.
  platform::OsFile held;
  held.Open(file, Access::Append);
  try {
    platform::OsFile second;
    second.Open(file, Access::Append);
    ADD_FAILURE() << "a second writer was let in";
  } catch (const platform::InOutError& failure) {
    EXPECT_EQ(failure.Code(), platform::codes::kSharingViolation);
    EXPECT_EQ(failure.FileName(), file);
    EXPECT_TRUE(failure.SystemError() == 0 ||
                failure.SystemError() == platform::codes::kSharingViolation)
        << failure.SystemError();
  }
}

// The code and name a PageLock::Take of name fails with; 0 when it takes the lock.
std::pair<int, std::string> LockFailure(platform::PageLock& lock, const std::string& name) {
  try {
    lock.Take(name);
    return {0, ""};
  } catch (const platform::InOutError& error) {
    EXPECT_FALSE(lock.Held()) << name << ": nothing is held after a failure";
    return {error.Code(), error.FileName()};
  }
}

// A page's lock, held by one handle, refuses every other handle's, of this process or of
// another, and leaves the page's bytes as they were; released, it is taken again. Taking
// it creates a missing page empty, and fails as the page's create would.
TEST(PageLocks, ALockHeldElsewhereRefusesThePageAndChangesNoByte) {
  TempDir dir;
  const std::string page = dir.File("out1.html");
  WriteBytes(page, "a page of the first run\r\n");
  platform::PageLock first;
  first.Take(page);
  platform::PageLock second;
  EXPECT_EQ(LockFailure(second, page), std::make_pair(platform::codes::kLockViolation, page));
  EXPECT_EQ(LockFailure(second, dir.Path() + "/./out1.html").first, platform::codes::kLockViolation)
      << "another name of the page";
  EXPECT_EQ(ReadBytes(page), "a page of the first run\r\n");
  first.Release();
  EXPECT_EQ(LockFailure(second, page).first, 0) << "taken once released";
  EXPECT_EQ(LockFailure(first, page).first, platform::codes::kLockViolation);
  second.ReleaseQuietly();
  EXPECT_EQ(LockFailure(first, page).first, 0);
  first.Release();
  EXPECT_EQ(ReadBytes(page), "a page of the first run\r\n");

  std::filesystem::create_directory(dir.File("folder"));
  const struct {
    const char* name;
    std::string path;
    int code;
  } refused[] = {
      {"in a missing folder", dir.File("none/out1.html"), platform::codes::kInvalidFilename},
      {"a folder", dir.File("folder"), platform::codes::kAccessDenied},
      {"a zero byte in the name", dir.File("out") + std::string(1, '\0') + "1.html",
       platform::codes::kInvalidFilename},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(LockFailure(first, c.path), std::make_pair(c.code, c.path)) << c.name;
  }
  EXPECT_FALSE(testing_support::Exists(dir.File("out"))) << "a name is never cut at a zero byte";
  EXPECT_EQ(LockFailure(first, dir.File("new.html")).first, 0);
  EXPECT_EQ(ReadBytes(dir.File("new.html")), "") << "a missing page is created empty";
}

// The lock takes no part in the sharing rules: while it is held, this process writes the
// page line by line, and reads it, as it would without the lock; the rules still hold
// between those opens.
TEST(PageLocks, TheRunsOwnOpensOfALockedPageGoOn) {
  TempDir dir;
  const std::string page = dir.File("out1.html");
  platform::PageLock lock;
  lock.Take(page);
  TextFile file;
  file.Bind(page);
  file.CreateFresh();
  file.CloseText();
  for (const char* line : {"one", "two"}) {
    file.OpenForAppend();
    file.PutLine(line);
    file.CloseText();
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u) << "the lock is not in the sharing table";
  file.OpenForAppend();
  EXPECT_EQ(OpenCode(page, Access::Read), platform::codes::kSharingViolation);
  file.CloseText();
  EXPECT_EQ(OpenCode(page, Access::Read), 0);
  lock.Release();
  EXPECT_EQ(ReadBytes(page), "one\r\ntwo\r\n");
}

}  // namespace files_test
