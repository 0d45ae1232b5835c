// tamblet-run.exe as a Windows user meets it: its help and its errors on a console, in a
// code page without Cyrillic, and redirected to a file (the ANSI code page, 1251 here, CR
// LF); its version resource and its manifest. The program is named by TAMBLET_RUN_EXE.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// TAMBLET_RUN_EXE as a Windows name: a Linux path (the build's, under Wine) is on Z:.
std::wstring Program() {
  const char* named = std::getenv("TAMBLET_RUN_EXE");
  std::string name = named != nullptr ? named : "";
  if (!name.empty() && name[0] == '/') name = "Z:" + name;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return std::wstring(name.begin(), name.end());
}

// Runs the program with arguments (UTF-16, each quoted), its output and errors to out
// and err; returns its exit code.
DWORD RunProgram(const std::vector<std::wstring>& arguments, HANDLE out, HANDLE err) {
  std::wstring command = L"\"" + Program() + L"\"";
  for (const std::wstring& argument : arguments) command += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    ADD_FAILURE() << "cannot start the program: " << ::GetLastError();
    return 255;
  }
  ::WaitForSingleObject(process.hProcess, 30000);
  DWORD code = 255;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return code;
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
// fit, "caf?.html" under Wine).
TEST_F(TambletRunWin, AnArgumentTheCodePageCannotHoldIsRefused) {
  testing_support::WriteBytes(dir_.File("cafe.html"), "a\r\nb");
  const std::string errName = dir_.File("err.txt");
  HANDLE err = Inheritable(Wide(errName), CREATE_ALWAYS);
  ASSERT_NE(err, INVALID_HANDLE_VALUE);
  const std::wstring source = Wide(dir_.File("caf")) + L"\u00E9.html";
  EXPECT_EQ(RunProgram({L"--settings-dir", Wide(dir_.Path()), source, L"1", Wide(dir_.File("out"))},
                       err, err),
            1u);
  ::CloseHandle(err);
  EXPECT_EQ(testing_support::ReadBytes(errName),
            "tamblet-run: '?' in '" + dir_.File("caf") +
                "?.html' is not a character of code page 1251.\r\n")
      << "'?' for the character 1251 lacks";
  EXPECT_FALSE(testing_support::Exists(dir_.File("out1.html")));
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

// The console's rows from the top to the cursor, each without its trailing blanks (a line
// longer than a row goes on in the next).
std::wstring ConsoleRows(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(console, &info);
  std::wstring rows;
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD got = 0;
    ::ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                  &got);
    row.resize(row.find_last_not_of(L' ') + 1);
    rows += row + L"\n";
  }
  return rows;
}

// On a console in code page 437 the help and an error quoting Cyrillic read as written.
TEST_F(TambletRunWin, AConsoleShowsTheTextsWhateverItsCodePage) {
  const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE standard[3];
  for (int k = 0; k < 3; ++k) standard[k] = ::GetStdHandle(kinds[k]);
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole()) << ::GetLastError();
  HANDLE console = Inheritable(L"CONOUT$", OPEN_EXISTING);
  DWORD mode = 0;
  const bool real = console != INVALID_HANDLE_VALUE && ::GetConsoleMode(console, &mode);
  std::wstring rows;
  DWORD helped = 255;
  DWORD failed = 255;
  DWORD refused = 255;
  if (real) {
    ::SetConsoleOutputCP(437);
    helped = RunProgram({L"--help"}, console, console);
    failed = RunProgram({L"--settings-dir", Wide(dir_.Path()), L"src.html", L"Её", L"out"}, console,
                        console);
    refused = RunProgram({L"caf\u00E9.html", L"1", L"out"}, console, console);
    rows = ConsoleRows(console);
  }
  if (console != INVALID_HANDLE_VALUE) ::CloseHandle(console);
  ::FreeConsole();
  for (int k = 0; k < 3; ++k) ::SetStdHandle(kinds[k], standard[k]);
  // Wine makes a console only where it can show one, on a display.
  if (!real) GTEST_SKIP() << "the system gave no console (Wine without a display)";
  EXPECT_EQ(helped, 0u);
  EXPECT_EQ(failed, 1u);
  EXPECT_EQ(refused, 1u);
  for (const wchar_t* line :
       {L"\n  --help              display this help and exit\n",
        L"\ntemplates file inserted before line LINE, as the \"Размножить\" button does.\n",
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
