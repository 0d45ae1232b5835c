// tamblet-run.exe as a Windows user meets it: its help and its errors on a console, in a
// code page without Cyrillic, and redirected to a file (the ANSI code page, 1251 here, CR
// LF); its version resource and its manifest. The program is named by TAMBLET_RUN_EXE.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/console_win.h"
#include "tests/support/test_support.h"

namespace {

// tamblet-run.exe as a Windows name.
std::wstring Program() { return testing_support::ProgramNamedBy("TAMBLET_RUN_EXE"); }

// Starts the program with arguments (UTF-16, each quoted), its output and errors to out
// and err, with the creation flags flags; returns its process, nullptr when it cannot start.
HANDLE StartProgram(const std::vector<std::wstring>& arguments, HANDLE out, HANDLE err,
                    DWORD flags = 0) {
  std::wstring command = L"\"" + Program() + L"\"";
  for (const std::wstring& argument : arguments) command += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                        &startup, &process)) {
    ADD_FAILURE() << "cannot start the program: " << ::GetLastError();
    return nullptr;
  }
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

// Waits for the process to end; returns its exit code (255 when it cannot tell).
DWORD ExitCodeOf(HANDLE process) {
  if (process == nullptr) return 255;
  ::WaitForSingleObject(process, 30000);
  DWORD code = 255;
  ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  return code;
}

// Runs the program as StartProgram starts it; returns its exit code.
DWORD RunProgram(const std::vector<std::wstring>& arguments, HANDLE out, HANDLE err) {
  return ExitCodeOf(StartProgram(arguments, out, err));
}

HANDLE Inheritable(const std::wstring& name, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring Wide(const std::string& name) { return std::wstring(name.begin(), name.end()); }

// A folder with the settings and a templates file, for a run that fails at its line
// number.
class TambletRunWin : public ::testing::Test {
 protected:
  TambletRunWin() {
    testing_support::WriteBytes(dir_.File("setup.ini"), "tpl.kvz\r\n#");
    testing_support::WriteBytes(dir_.File("tpl.kvz"), "A\r\n#\r\n");
  }
  testing_support::TempDir dir_;
};

// An argument the ANSI code page cannot hold is refused before anything is read, where the
// C library's conversion would have named another file ("cafe.html" by Windows' best
// fit, "caf?.html" under Wine). The character is quoted as one "?", one past the basic
// plane (two UTF-16 units) too.
TEST_F(TambletRunWin, AnArgumentTheCodePageCannotHoldIsRefused) {
  testing_support::WriteBytes(dir_.File("cafe.html"), "a\r\nb");
  const struct {
    const char* name;
    std::wstring character;
  } cases[] = {
      {"a letter", L"\u00E9"},
      {"an emoji", L"\U0001F600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string errName = dir_.File("err.txt");
    HANDLE err = Inheritable(Wide(errName), CREATE_ALWAYS);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    const std::wstring source = Wide(dir_.File("caf")) + c.character + L".html";
    EXPECT_EQ(
        RunProgram({L"--settings-dir", Wide(dir_.Path()), source, L"1", Wide(dir_.File("out"))},
                   err, err),
        1u);
    ::CloseHandle(err);
    EXPECT_EQ(testing_support::ReadBytes(errName),
              "tamblet-run: '?' in '" + dir_.File("caf") +
                  "?.html' is not a character of code page 1251.\r\n")
        << "'?' for the character 1251 lacks";
    EXPECT_FALSE(testing_support::Exists(dir_.File("out1.html")));
  }
}

// Redirected, the texts are bytes of the ANSI code page, lines ended by CR LF.
TEST_F(TambletRunWin, RedirectedTextsAreInTheAnsiCodePage) {
  const std::string outName = dir_.File("out.txt");
  const std::string errName = dir_.File("err.txt");
  HANDLE out = Inheritable(Wide(outName), CREATE_ALWAYS);
  HANDLE err = Inheritable(Wide(errName), CREATE_ALWAYS);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  ASSERT_NE(err, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RunProgram({L"--help"}, out, err), 0u);
  EXPECT_EQ(
      RunProgram({L"--settings-dir", Wide(dir_.Path()), L"src.html", L"Её", L"out"}, err, err), 1u);
  ::CloseHandle(out);
  ::CloseHandle(err);
  const std::string help = testing_support::ReadBytes(outName);
  EXPECT_NE(help.find("as the \"\xD0\xE0\xE7\xEC\xED\xEE\xE6\xE8\xF2\xFC\" button does.\r\n"),
            std::string::npos)
      << testing_support::Visible(help);
  EXPECT_EQ(help.find("\n", 0), help.find("\r\n", 0) + 1) << "CR LF";
  EXPECT_EQ(testing_support::ReadBytes(errName),
            "tamblet-run: '\xC5\xB8' is not a valid integer value.\r\n");
}

// This test's own answer to a Ctrl+C it sends to the console: none.
BOOL WINAPI PassOver(DWORD) { return TRUE; }

// On a console in code page 437 the help and an error quoting Cyrillic read as written;
// redirected to a file from it, they are in its output code page; Ctrl+C stops a run at a
// line boundary.
TEST_F(TambletRunWin, AConsoleShowsTheTextsWhateverItsCodePage) {
  testing_support::OwnConsole own;
  HANDLE console = own.Output();
  const bool real = own.Real();
  std::wstring rows;
  DWORD helped = 255;
  DWORD failed = 255;
  DWORD refused = 255;
  DWORD redirected = 255;
  DWORD interrupted = 255;
  const std::string outName = dir_.File("out.txt");
  const std::string errName = dir_.File("err.txt");
  std::string longPage;
  for (int k = 0; k < 5000; ++k) longPage += "line " + std::to_string(k) + "\r\n";
  if (real) {
    ::SetConsoleOutputCP(437);
    helped = RunProgram({L"--help"}, console, console);
    failed = RunProgram({L"--settings-dir", Wide(dir_.Path()), L"src.html", L"Её", L"out"}, console,
                        console);
    refused = RunProgram({L"caf\u00E9.html", L"1", L"out"}, console, console);
    rows = own.Text();
    // Redirected from a console, the text is in the console's output code page, which
    // the console's own tools ("type", "find") read.
    ::SetConsoleOutputCP(866);
    HANDLE out = Inheritable(Wide(outName), CREATE_ALWAYS);
    redirected = RunProgram({L"--help"}, out, out);
    ::CloseHandle(out);
    // Ctrl+C stops a run at a line boundary and names the page left incomplete. It goes
    // to every program of the console, this test too, which lets it pass.
    testing_support::WriteBytes(dir_.File("long.html"), longPage);
    std::filesystem::create_directory(dir_.File("long"));
    testing_support::WriteBytes(dir_.File("long/setup.ini"), dir_.File("tpl.kvz") + "\r\n#");
    HANDLE err = Inheritable(Wide(errName), CREATE_ALWAYS);
    HANDLE run = StartProgram({L"--settings-dir", Wide(dir_.File("long")),
                               Wide(dir_.File("long.html")), L"1", Wide(dir_.File("page"))},
                              err, err);
    while (run != nullptr && ::WaitForSingleObject(run, 10) == WAIT_TIMEOUT &&
           testing_support::BytesIfAny(dir_.File("page1.html")).value_or("").size() < 100) {
    }
    ::SetConsoleCtrlHandler(PassOver, TRUE);
    if (run != nullptr) ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    interrupted = ExitCodeOf(run);
    ::SetConsoleCtrlHandler(PassOver, FALSE);
    ::CloseHandle(err);
  }
  // Wine makes a console only where it can show one, on a display.
  if (!real) GTEST_SKIP() << "the system gave no console (Wine without a display)";
  EXPECT_EQ(helped, 0u);
  EXPECT_EQ(failed, 1u);
  EXPECT_EQ(refused, 1u);
  EXPECT_EQ(redirected, 0u);
  const std::string help = testing_support::ReadBytes(outName);
  EXPECT_NE(help.find("as the \"\x90\xA0\xA7\xAC\xAD\xAE\xA6\xA8\xE2\xEC\" button does.\r\n"),
            std::string::npos)
      << "code page 866: " << testing_support::Visible(help);
  EXPECT_EQ(interrupted, 130u);
  EXPECT_EQ(testing_support::ReadBytes(errName),
            "tamblet-run: interrupted: " + dir_.File("page1.html") + " is incomplete\r\n");
  const std::string page = testing_support::ReadBytes(dir_.File("page1.html"));
  const std::string whole = "A\r\n" + longPage;
  EXPECT_TRUE(page.size() < whole.size() && whole.compare(0, page.size(), page) == 0 &&
              page.size() >= 2 && page.compare(page.size() - 2, 2, "\r\n") == 0)
      << "the page holds the lines it was given: " << page.size() << " bytes";
  for (const wchar_t* line :
       {L"\n  -h, --help          display this help and exit\n",
        L"\nthe templates file inserted before line LINE, as the \"Размножить\" button does.\n",
        L"\ntamblet-run: 'Её' is not a valid integer value.\n",
        L"\ntamblet-run: 'é' in 'café.html' is not a character of code page 1251.\n"}) {
    EXPECT_NE((L"\n" + rows).find(line), std::wstring::npos)
        << ::testing::PrintToString(std::wstring(line)) << " missing in "
        << ::testing::PrintToString(rows);
  }
}

// The version resource gives the build's version; the manifest asks for the user's own
// rights and names the systems, and leaves long paths off.
TEST(TambletRunResources, VersionAndManifest) {
  const std::wstring program = Program();
  DWORD ignored = 0;
  std::vector<char> version(::GetFileVersionInfoSizeW(program.c_str(), &ignored));
  ASSERT_FALSE(version.empty()) << "no version resource";
  ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(version.size()),
                                    version.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(::VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), TAMBLET_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), TAMBLET_VERSION_MINOR);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), TAMBLET_VERSION_PATCH);

  HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr) << "no manifest";
  const char* text = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
  const std::string manifest(text, ::SizeofResource(module, found));
  ::FreeLibrary(module);
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\""),
            std::string::npos)
      << "Windows 10 and 11";
  EXPECT_EQ(manifest.find("longPathAware"), std::string::npos);
}

}  // namespace
