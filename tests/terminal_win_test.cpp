// Whether standard error is a terminal on Windows, where tamblet-run draws its progress
// line: a console is; the null device, a file and a pipe are not. Each case points the C
// library's standard error (descriptor 2) at a handle of its own, asks, and puts it back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "cli/terminal.h"
#include "tests/support/test_support.h"

namespace {

// Descriptor 2 writes to handle while the object lives; the handle is its own then.
class StandardErrorAt {
 public:
  explicit StandardErrorAt(HANDLE handle) : saved_(_dup(2)) {
    std::fflush(stderr);
    int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY);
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

// A console of the test's own, made for the case: standard error on its output is a
// terminal. The standard handles AllocConsole sets are put back afterwards.
TEST(StandardErrorIsTerminal, ForAConsole) {
  const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE standard[3];
  for (int k = 0; k < 3; ++k) standard[k] = ::GetStdHandle(kinds[k]);
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole()) << ::GetLastError();
  HANDLE console =
      ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD mode = 0;
  bool real = console != INVALID_HANDLE_VALUE && ::GetConsoleMode(console, &mode);
  bool terminal = false;
  if (real) {
    StandardErrorAt redirected(console);
    terminal = cli::StandardErrorIsTerminal();
  } else if (console != INVALID_HANDLE_VALUE) {
    ::CloseHandle(console);
  }
  ::FreeConsole();
  for (int k = 0; k < 3; ++k) ::SetStdHandle(kinds[k], standard[k]);
  // Wine makes a console only where it can show one, on a display.
  if (!real) GTEST_SKIP() << "the system gave no console (Wine without a display)";
  EXPECT_TRUE(terminal);
}

}  // namespace
