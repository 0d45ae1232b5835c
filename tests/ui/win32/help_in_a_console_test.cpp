// tamblet.exe --help started from a command prompt: the windowed program, which Windows
// starts without a console, takes the prompt's, shows its help there whatever the
// console's code page, and writes it in the console's output code page when it is
// redirected to a file from there. The program is named by TAMBLET_EXE.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/console_win.h"
#include "tests/support/test_support.h"

namespace {

// tamblet.exe --help as a Windows command line.
std::wstring HelpCommand() {
  return L"\"" + testing_support::ProgramNamedBy("TAMBLET_EXE") + L"\" --help";
}

// Runs tamblet.exe --help, its output to out (inherited), or, when out is null, with no
// standard handles at all, as a windowed program started from a prompt has; returns its
// exit code (255 when it cannot tell).
DWORD RunHelp(HANDLE out) {
  std::wstring command = HelpCommand();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (out != nullptr) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
  }
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, out != nullptr, 0, nullptr,
                        nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start the program: " << ::GetLastError();
    return 255;
  }
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, 30000);
  DWORD code = 255;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  return code;
}

TEST(HelpInAConsole, ReadsAsWrittenOnTheConsoleAndInItsCodePageRedirected) {
  testing_support::OwnConsole console;
  if (!console.Real()) GTEST_SKIP() << "the system gave no console (Wine without a display)";
  ::SetConsoleOutputCP(437);
  const DWORD shown = RunHelp(nullptr);
  const std::wstring text = console.Text();
  // Redirected from the console, in its output code page.
  ::SetConsoleOutputCP(866);
  testing_support::TempDir dir;
  const std::string outName = dir.File("out.txt");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::wstring wide(outName.begin(), outName.end());
  HANDLE out = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD redirected = RunHelp(out);
  ::CloseHandle(out);
  EXPECT_EQ(shown, 0u);
  EXPECT_NE(text.find(L"\nbefore the chosen line, when \"Размножить\" is pressed."),
            std::wstring::npos)
      << ::testing::PrintToString(text);
  EXPECT_EQ(redirected, 0u);
  const std::string help = testing_support::ReadBytes(outName);
  EXPECT_NE(help.find("when \"\x90\xA0\xA7\xAC\xAD\xAE\xA6\xA8\xE2\xEC\" is pressed. The "
                      "templates file and the\r\n"),
            std::string::npos)
      << "code page 866: " << testing_support::Visible(help);
}

}  // namespace
