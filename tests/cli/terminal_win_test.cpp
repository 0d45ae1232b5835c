// tamblet-run's output on Windows. Whether standard error is a terminal, where it draws its
// progress line: a console is; the null device, a file and a pipe are not. Its texts
// (UTF-8): a console shows them whatever its code page, a file gets them in the ANSI code
// page (1251 under the tests' Russian locale) with CR LF. Each case points the C
// library's standard error (descriptor 2) at a handle of its own and puts it back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "cli/terminal.h"
#include "tests/support/console_win.h"
#include "tests/support/test_support.h"

namespace {

// Descriptor 2 writes to handle while the object lives, in text mode as a program's
// standard error does; the handle is its own then.
class StandardErrorAt {
 public:
  explicit StandardErrorAt(HANDLE handle) : saved_(_dup(2)) {
    std::fflush(stderr);
    int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_TEXT);
    _dup2(fd, 2);
    _close(fd);
  }
  StandardErrorAt(const StandardErrorAt&) = delete;
  StandardErrorAt& operator=(const StandardErrorAt&) = delete;
  ~StandardErrorAt() {
    std::fflush(stderr);
    _dup2(saved_, 2);
    _close(saved_);
  }

 private:
  int saved_;
};

HANDLE OpenForWriting(const wchar_t* name, DWORD disposition) {
  return ::CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(StandardErrorIsTerminal, NotForTheNullDeviceAFileOrAPipe) {
  testing_support::TempDir dir;
  const std::string file = dir.File("err.txt");
  HANDLE pipeEnd = INVALID_HANDLE_VALUE;
  const struct {
    const char* name;
    std::function<HANDLE()> open;
    DWORD type;  // what the system says the handle is
  } cases[] = {
      {"the null device (a character device, no console)",
       [] { return OpenForWriting(L"NUL", OPEN_EXISTING); }, FILE_TYPE_CHAR},
      {"a file",
       [&] {
         return OpenForWriting(std::wstring(file.begin(), file.end()).c_str(), CREATE_ALWAYS);
       },
       FILE_TYPE_DISK},
      {"a pipe",
       [&] {
         HANDLE write = INVALID_HANDLE_VALUE;
         if (!::CreatePipe(&pipeEnd, &write, nullptr, 0)) return INVALID_HANDLE_VALUE;
         return write;
       },
       FILE_TYPE_PIPE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE handle = c.open();
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << ::GetLastError();
    EXPECT_EQ(::GetFileType(handle), c.type);
    {
      StandardErrorAt redirected(handle);
      EXPECT_FALSE(cli::StandardErrorIsTerminal());
    }
    if (pipeEnd != INVALID_HANDLE_VALUE) ::CloseHandle(pipeEnd);
    pipeEnd = INVALID_HANDLE_VALUE;
  }
}

TEST(Write, AFileGetsTheTextInTheAnsiCodePage) {
  testing_support::TempDir dir;
  const std::string file = dir.File("err.txt");
  HANDLE handle = OpenForWriting(std::wstring(file.begin(), file.end()).c_str(), CREATE_ALWAYS);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << ::GetLastError();
  {
    StandardErrorAt redirected(handle);
    EXPECT_TRUE(cli::Write(stderr, "\"Размножить\" café ∕\n"));
    EXPECT_TRUE(cli::Err("%s: %d\n", "Её", 2));
  }
  EXPECT_EQ(testing_support::Visible(testing_support::ReadBytes(file)),
            testing_support::Visible("\"\xD0\xE0\xE7\xEC\xED\xEE\xE6\xE8\xF2\xFC\" caf? ?\r\n"
                                     "\xC5\xB8: 2\r\n"))
      << "no look-alikes: '?' for what 1251 lacks";
}

// A console of the test's own, made for the case, in a code page without Cyrillic (437):
// standard error on it is a terminal, and a text written there shows as it is. The
// standard handles AllocConsole sets are put back afterwards.
TEST(StandardErrorIsTerminal, ForAConsoleWhichShowsTheTextWhateverItsCodePage) {
  testing_support::OwnConsole console;
  // Wine makes a console only where it can show one, on a display.
  if (!console.Real()) GTEST_SKIP() << "the system gave no console (Wine without a display)";
  ::SetConsoleOutputCP(437);
  HANDLE writer = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), console.Output(), ::GetCurrentProcess(), &writer, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
  bool terminal = false;
  bool written = false;
  {
    StandardErrorAt redirected(writer);
    terminal = cli::StandardErrorIsTerminal();
    written = cli::Write(stderr, "\"Размножить\" ✓\n");
  }
  const std::wstring shown = console.Text();
  EXPECT_TRUE(terminal);
  EXPECT_TRUE(written);
  EXPECT_EQ(shown.substr(0, 15), L"\"Размножить\" ✓\n");
}

}  // namespace
