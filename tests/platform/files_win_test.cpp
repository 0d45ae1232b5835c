// The file layer on Windows: what only it has. The system keeps the sharing rule, so it
// holds against other processes too; names are bytes in the ANSI code page and are
// compared without regard to letter case; device names are not files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/page_lock.h"
#include "platform/testing.h"
#include "platform/text_file.h"
#include "platform/wide_text_win.h"
#include "tests/platform/files_platform.h"

namespace files_test {

using platform::Access;

platform::PlatformFile OpenForReading(const std::string& name) {
  const std::wstring wide = platform::ToWide(CP_ACP, name);
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? platform::kNoFile : file;
}

std::vector<OpenCase> PlatformOpenCases(const testing_support::TempDir& dir) {
  std::vector<OpenCase> cases = {
      {"a control character in the name", dir.File("a\x01"), Access::CreateFresh, 123},
      {"the null device", "NUL", Access::Read, 5},
      {"the null device, appended to", "nul", Access::Append, 5},
      {"the null device by its device name", "\\\\.\\NUL", Access::CreateFresh, 5},
  };
  for (const char* bad : {"?", "*", "<", ">", "|", "\""}) {
    cases.push_back({std::string("a name with ") + bad, dir.File(std::string("a") + bad + "b"),
                     Access::CreateFresh, 123});
  }
  return cases;
}

std::vector<SharingCase> PlatformSharingCases(const testing_support::TempDir& dir,
                                              const std::string& file) {
  std::string backslashed = file;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  return {
      {"create the file in another letter case", Access::Read, dir.File("PAGE.HTML"),
       Access::CreateFresh, 32},
      {"read the file in another letter case while written", Access::CreateFresh,
       dir.File("Page.Html"), Access::Read, 32},
      {"create the file named with backslashes", Access::Read, backslashed, Access::CreateFresh,
       32},
  };
}

namespace {

std::wstring Wide(const std::string& utf8) {
  int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// The bytes of a file named in UTF-16, read past the file layer.
std::string ReadWide(const std::wstring& name) {
  HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return "(cannot open: " + std::to_string(::GetLastError()) + ")";
  std::string bytes(4096, '\0');
  DWORD got = 0;
  ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  ::CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

TEST(FileNames, AreBytesInTheAnsiCodePage) {
  ASSERT_EQ(::GetACP(), 1251u) << "the tests run under a Russian locale (LANG=ru_RU.UTF-8)";
  testing_support::TempDir dir;
  // "страница.html" in code page 1251.
  const std::string name = dir.File("\xF1\xF2\xF0\xE0\xED\xE8\xF6\xE0.html");
  platform::TextFile page;
  page.Bind(name);
  page.CreateFresh();
  page.PutLine("\xCF\xF0\xE8\xE2\xE5\xF2");  // the contents stay bytes: "Привет" in 1251
  page.CloseText();
  EXPECT_EQ(ReadWide(Wide(dir.Path() + "/страница.html")), "\xCF\xF0\xE8\xE2\xE5\xF2\r\n");
  page.OpenForRead();
  std::string line;
  page.NextLine(line);
  EXPECT_EQ(line, "\xCF\xF0\xE8\xE2\xE5\xF2");
  page.CloseText();
}

// A colon is a drive's, or it names a stream of a file ("ab:c", the hidden stream "c" of
// "ab" on NTFS): every open and every save refuses a name with any other colon, with the
// system's code for a name it cannot take, and makes nothing. A drive before a relative
// name ("C:page", the current folder of drive C) stays a name.
TEST(FileNames, AColonOtherThanADrivesIsRefused) {
  testing_support::TempDir dir;
  testing_support::CurrentDir inside(dir.Path());
  const std::string drive = std::filesystem::current_path().string().substr(0, 2);
  ASSERT_EQ(drive[1], ':') << drive;
  // The prefix of a long name takes backslashes only.
  const auto longName = [&dir](const std::string& name) {
    std::string full = "\\\\?\\" + dir.File(name);
    std::replace(full.begin(), full.end(), '/', '\\');
    return full;
  };
  const std::string refused[] = {
      "ab:c", "ab:c1.html", drive + "ab:c", "ab::$DATA", ":c", dir.File("ab:c"), longName("ab:c"),
  };
  for (const std::string& name : refused) {
    for (Access access : {Access::CreateFresh, Access::Append, Access::Read}) {
      EXPECT_EQ(OpenCode(name, access), ERROR_INVALID_NAME) << name;
    }
    platform::FileReplacement save;
    try {
      save.Open(name);
      save.Write("x", 1);
      save.Commit();
      ADD_FAILURE() << name << ": saved";
    } catch (const platform::InOutError& error) {
      EXPECT_EQ(error.Code(), ERROR_INVALID_NAME) << name;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing made";

  for (const std::string& name : {drive + "page.html", longName("long.html")}) {
    EXPECT_EQ(OpenCode(name, Access::CreateFresh), 0) << name;
  }
  EXPECT_TRUE(testing_support::Exists(dir.File("page.html")));
  EXPECT_TRUE(testing_support::Exists(dir.File("long.html")));
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A second process holds the file open; this one's opens meet the system's sharing rule.
// The test program plays that process itself: started with TAMBLET_HOLD_FILE and
// TAMBLET_HOLD_ACCESS set, the HoldsTheFile test opens the file and keeps it open until
// the named event TAMBLET_HOLD_RELEASE is set, after setting TAMBLET_HOLD_READY.
TEST(FileSharingAcrossProcesses, HoldsTheFile) {
  const char* name = std::getenv("TAMBLET_HOLD_FILE");
  const char* access = std::getenv("TAMBLET_HOLD_ACCESS");
  if (name == nullptr || access == nullptr) GTEST_SKIP() << "the other process's part";
  HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, L"TAMBLET_HOLD_READY");
  HANDLE release = ::OpenEventW(SYNCHRONIZE, FALSE, L"TAMBLET_HOLD_RELEASE");
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(release, nullptr);
  platform::OsFile held;
  platform::PageLock lock;
  if (std::string(access) == "lock") {
    lock.Take(name);
  } else {
    held.Open(name, std::string(access) == "read" ? Access::Read : Access::Append);
  }
  ::SetEvent(ready);
  ::WaitForSingleObject(release, 30000);
  held.Close();
  lock.Release();
  ::CloseHandle(ready);
  ::CloseHandle(release);
}

// Starts this program as the holder of file, opened for reading or appending, or holding
// its page lock ("lock"); returns
// its process handle once the file is open.
HANDLE StartHolder(const std::string& file, const char* access, HANDLE ready) {
  ::SetEnvironmentVariableA("TAMBLET_HOLD_FILE", file.c_str());
  ::SetEnvironmentVariableA("TAMBLET_HOLD_ACCESS", access);
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_filter=FileSharingAcrossProcesses.HoldsTheFile";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process);
  ::SetEnvironmentVariableA("TAMBLET_HOLD_FILE", nullptr);
  ::SetEnvironmentVariableA("TAMBLET_HOLD_ACCESS", nullptr);
  if (!started) return nullptr;
  ::CloseHandle(process.hThread);
  HANDLE both[] = {ready, process.hProcess};
  if (::WaitForMultipleObjects(2, both, FALSE, 30000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the holder ended or hung before it had the file open";
  }
  return process.hProcess;
}

TEST(FileSharingAcrossProcesses, AnotherProcesssOpenFileIsRefusedAsThisOnesIs) {
  const struct {
    const char* name;
    const char* held;
    Access then;
    int code;
  } cases[] = {
      {"read while another process reads", "read", Access::Read, 0},
      {"create while another process reads", "read", Access::CreateFresh, 32},
      {"append while another process reads", "read", Access::Append, 32},
      {"read while another process writes", "append", Access::Read, 32},
      {"create while another process writes", "append", Access::CreateFresh, 32},
  };
  testing_support::TempDir dir;
  const std::string file = dir.File("page.html");
  for (const auto& c : cases) {
    testing_support::WriteBytes(file, "kept\r\n");
    HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, L"TAMBLET_HOLD_READY");
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, L"TAMBLET_HOLD_RELEASE");
    HANDLE holder = StartHolder(file, c.held, ready);
    ASSERT_NE(holder, nullptr) << c.name;
    EXPECT_EQ(OpenCode(file, c.then), c.code) << c.name;
    ::SetEvent(release);
    ::WaitForSingleObject(holder, 30000);
    EXPECT_EQ(testing_support::ReadBytes(file), "kept\r\n") << c.name << ": no byte changed";
    ::CloseHandle(holder);
    ::CloseHandle(ready);
    ::CloseHandle(release);
    EXPECT_EQ(OpenCode(file, c.then), 0) << c.name << ": open once the other process is gone";
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A page lock another process holds refuses this process's lock of the page, and nothing
// else: the page is read and appended to as without it (the lock lies past its bytes).
TEST(FileSharingAcrossProcesses, AnotherProcesssPageLockRefusesOnlyTheLock) {
  testing_support::TempDir dir;
  const std::string file = dir.File("page.html");
  testing_support::WriteBytes(file, "kept\r\n");
  HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, L"TAMBLET_HOLD_READY");
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, L"TAMBLET_HOLD_RELEASE");
  HANDLE holder = StartHolder(file, "lock", ready);
  ASSERT_NE(holder, nullptr);
  platform::PageLock lock;
  int code = 0;
  try {
    lock.Take(file);
  } catch (const platform::InOutError& error) {
    code = error.Code();
  }
  EXPECT_EQ(code, platform::codes::kLockViolation);
  EXPECT_EQ(testing_support::ReadBytes(file), "kept\r\n") << "the refused lock changed no byte";
  platform::TextFile page;
  page.Bind(file);
  page.OpenForAppend();
  page.PutLine("added");
  page.CloseText();
  EXPECT_EQ(OpenCode(file, Access::Read), 0);
  ::SetEvent(release);
  ::WaitForSingleObject(holder, 30000);
  ::CloseHandle(holder);
  ::CloseHandle(ready);
  ::CloseHandle(release);
  EXPECT_EQ(testing_support::ReadBytes(file), "kept\r\nadded\r\n");
  lock.Take(file);
  lock.Release();
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

}  // namespace
}  // namespace files_test
