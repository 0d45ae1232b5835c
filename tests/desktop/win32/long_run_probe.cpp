// What the Windows desktop scripts (long_run_test.sh, keys_test.sh) do from inside Wine,
// beside the program: ask its main window whether it answers, hold a page locked, play
// the shell's part in making the taskbar button, and read its windows as Wine has them.
//   long_run_probe ping STOPFILE
//     Sends the main window WM_NULL every 20 ms (SendMessageTimeout, as the system asks
//     a window whether it hangs) until STOPFILE exists or the window is gone, then prints
//     "pings N answered M worst W ms hung H": W the longest wait for an answer, H how
//     many times IsHungAppWindow said the window hangs.
//   long_run_probe lock FILE STOPFILE
//     Opens FILE shared with nobody, prints "locked", and holds it until STOPFILE exists.
//   long_run_probe taskbar
//     Tells the program's taskbar window that its button has been made, as the shell
//     does ("TaskbarButtonCreated"), where the shell of the test's desktop does not.
//   long_run_probe windows
//     Prints, in UTF-8, each shown window of the desktop whose title begins "Tamblet"
//     (the main window, a box) or is "Настройка", and under it each of its controls: its
//     class, its text (line breaks as \r and \n) and "(focus)" on the one with the
//     keyboard focus: what a failed case shows of what was on the screen.
//   long_run_probe place TITLE
//     Prints "X Y", the screen position of the shown window titled TITLE (its frame's
//     top left corner) as Wine has it, with status 1 when there is no such window. Wine
//     places a click by its screen position, so a click lands where it is meant only once
//     this agrees with where X has the window.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

const wchar_t kMainTitle[] = L"Tamblet Ver 2.0 for Windows";

bool Exists(const wchar_t* name) { return ::GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES; }

HWND WaitForWindow(const wchar_t* title) {
  for (int i = 0; i < 200; ++i) {
    if (HWND window = ::FindWindowW(nullptr, title)) return window;
    ::Sleep(50);
  }
  return nullptr;
}

int Ping(const wchar_t* stopFile) {
  HWND window = WaitForWindow(kMainTitle);
  if (window == nullptr) return 2;
  using Clock = std::chrono::steady_clock;
  int sent = 0;
  int answered = 0;
  int hung = 0;
  Clock::duration worst{};
  while (!Exists(stopFile) && ::IsWindow(window)) {
    const Clock::time_point before = Clock::now();
    DWORD_PTR result = 0;
    ++sent;
    if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0) {
      ++answered;
    }
    const Clock::duration took = Clock::now() - before;
    if (took > worst) worst = took;
    if (::IsHungAppWindow(window)) ++hung;
    ::Sleep(20);
  }
  std::printf(
      "pings %d answered %d worst %lld ms hung %d\n", sent, answered,
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(worst).count()),
      hung);
  return 0;
}

int Lock(const wchar_t* file, const wchar_t* stopFile) {
  HANDLE locked = ::CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (locked == INVALID_HANDLE_VALUE) return 2;
  std::printf("locked\n");
  std::fflush(stdout);
  while (!Exists(stopFile)) ::Sleep(20);
  ::CloseHandle(locked);
  return 0;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  std::string bytes(
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, bytes.data(),
                        static_cast<int>(bytes.size()), nullptr, nullptr);
  return bytes;
}

// A window's text as its own thread answers WM_GETTEXT (an edit's typed text, which
// GetWindowText does not read across programs); empty when it does not answer in time.
std::string TextOf(HWND window) {
  wchar_t text[512] = {};
  DWORD_PTR length = 0;
  if (::SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text),
                            SMTO_NORMAL, 2000, &length) == 0) {
    return "(no answer)";
  }
  std::wstring shown;
  for (const wchar_t c : std::wstring(text, std::min<std::size_t>(length, std::size(text) - 1))) {
    shown += c == L'\r' ? L"\\r" : c == L'\n' ? L"\\n" : std::wstring(1, c);
  }
  return Utf8(shown);
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return Utf8(name);
}

BOOL CALLBACK PrintControl(HWND control, LPARAM focus) {
  std::printf("  %s \"%s\"%s\n", ClassOf(control).c_str(), TextOf(control).c_str(),
              control == reinterpret_cast<HWND>(focus) ? " (focus)" : "");
  return TRUE;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
  if (!::IsWindowVisible(window)) return TRUE;
  const std::string title = TextOf(window);
  if (title.rfind("Tamblet", 0) != 0 && title != "Настройка") return TRUE;
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &thread);
  std::printf("window \"%s\"%s\n", title.c_str(), window == thread.hwndActive ? " (active)" : "");
  ::EnumChildWindows(window, PrintControl, reinterpret_cast<LPARAM>(thread.hwndFocus));
  return TRUE;
}

int Windows() {
  ::EnumWindows(PrintWindow, 0);
  return 0;
}

int Place(const wchar_t* title) {
  HWND window = ::FindWindowW(nullptr, title);
  RECT frame{};
  if (window == nullptr || !::IsWindowVisible(window) || !::GetWindowRect(window, &frame)) {
    return 1;
  }
  std::printf("%ld %ld\n", frame.left, frame.top);
  return 0;
}

int Taskbar() {
  // The window that stands for the program on the taskbar carries the application's
  // title.
  HWND owner = WaitForWindow(L"Tamblet ");
  if (owner == nullptr) return 2;
  ::PostMessageW(owner, ::RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"ping" && argc == 3) return Ping(argv[2]);
  if (command == L"lock" && argc == 4) return Lock(argv[2], argv[3]);
  if (command == L"taskbar" && argc == 2) return Taskbar();
  if (command == L"windows" && argc == 2) return Windows();
  if (command == L"place" && argc == 3) return Place(argv[2]);
  std::fprintf(stderr,
               "usage: long_run_probe ping STOPFILE | lock FILE STOPFILE | taskbar | windows |"
               " place TITLE\n");
  return 2;
}
