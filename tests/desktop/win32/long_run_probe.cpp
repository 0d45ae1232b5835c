// What the Windows long-run script (long_run_test.sh) does from inside Wine, beside the
// program: asks its main window whether it answers, holds a page locked, and plays the
// shell's part in making the taskbar button.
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
#include <windows.h>

#include <chrono>
#include <cstdio>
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
  std::fprintf(stderr, "usage: long_run_probe ping STOPFILE | lock FILE STOPFILE | taskbar\n");
  return 2;
}
