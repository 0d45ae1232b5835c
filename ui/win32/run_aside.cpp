// The Win32 backend's part of a long run: the message loop until the run's thread has
// ended, the wait cursor kept over the forms, and the run's progress on the program's
// taskbar button (ITaskbarList3, once the shell has made the button).
// windows.h first: the shell's headers build on it.
// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on

#include "ui/common/run_aside.h"

#include <string>
#include <utility>

#include "ui/application.h"
#include "ui/win32/testing.h"
#include "ui/win32/win32.h"

namespace ui {
namespace {

// Posted by the run's thread to the owner window when the run has ended.
const UINT kRunEnded = WM_APP + 1;
// The owner window's timer that shows the run's progress.
const UINT_PTR kProgressTimer = 1;
const UINT kProgressEvery = 50;  // ms

const RunControl* shownRun = nullptr;
std::int64_t shownDone = -1;
std::int64_t shownTotal = -1;
int waitCursors = 0;

ITaskbarList3* taskbar = nullptr;
win32::TaskbarHook& Hook() {
  static win32::TaskbarHook hook;
  return hook;
}

UINT TaskbarButtonCreatedMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

const char* StateName(TBPFLAG state) {
  switch (state) {
    case TBPF_NOPROGRESS:
      return "none";
    case TBPF_INDETERMINATE:
      return "indeterminate";
    case TBPF_NORMAL:
      return "normal";
    case TBPF_ERROR:
      return "error";
    default:
      return "paused";
  }
}

void SetState(TBPFLAG state) {
  if (Hook()) Hook()(std::string("state ") + StateName(state));
  if (taskbar != nullptr) taskbar->SetProgressState(win32::OwnerWindow(), state);
}

void SetValue(std::int64_t done, std::int64_t total) {
  if (Hook()) Hook()("value " + std::to_string(done) + " of " + std::to_string(total));
  if (taskbar != nullptr) {
    taskbar->SetProgressValue(win32::OwnerWindow(), static_cast<ULONGLONG>(done),
                              static_cast<ULONGLONG>(total));
  }
}

// Shows how far the run has got, where that changed since it was last shown; pages done
// of pages once their number is known.
void ShowProgressOf(const RunControl& run) {
  const std::int64_t done = run.Done();
  const std::int64_t total = run.Total();
  if (total <= 0 || (done == shownDone && total == shownTotal)) return;
  if (shownTotal < 0) SetState(TBPF_NORMAL);
  shownDone = done;
  shownTotal = total;
  SetValue(done, total);
}

}  // namespace

namespace win32 {

void SetTaskbarHook(TaskbarHook hook) { Hook() = std::move(hook); }

bool TaskbarButtonReady() { return taskbar != nullptr; }

bool HandleRunMessage(UINT message, WPARAM wParam) {
  if (message == kRunEnded) return true;
  if (message == WM_TIMER && wParam == kProgressTimer) {
    if (shownRun != nullptr) ShowProgressOf(*shownRun);
    return true;
  }
  if (message == TaskbarButtonCreatedMessage()) {
    // The shell has made the program's button (again, after it restarted): the progress
    // goes to a new taskbar object.
    if (taskbar != nullptr) taskbar->Release();
    taskbar = nullptr;
    ITaskbarList3* made = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_ITaskbarList3, reinterpret_cast<void**>(&made)))) {
      if (SUCCEEDED(made->HrInit())) {
        taskbar = made;
      } else {
        made->Release();
      }
    }
    return true;
  }
  return false;
}

void ReleaseTaskbar() {
  if (taskbar != nullptr) taskbar->Release();
  taskbar = nullptr;
}

bool WaitCursorShown() { return waitCursors > 0; }

}  // namespace win32

namespace common {

void RunEventsUntil(const std::atomic<bool>& ended, const RunControl& run) {
  HWND owner = win32::OwnerWindow();
  shownRun = &run;
  shownDone = shownTotal = -1;
  ::SetTimer(owner, kProgressTimer, kProgressEvery, nullptr);
  MSG message;
  // The run's end is a message to the owner window, so that it wakes this loop; when it
  // is taken by a loop inside this one (a menu, a window being moved), the next timer
  // message brings this loop back to look.
  while (!ended.load(std::memory_order_acquire)) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // A quit asked for meanwhile: the run stops, and the program ends after it.
      Application::Instance().Terminate();
      continue;
    }
    win32::Dispatch(message);
  }
  ::KillTimer(owner, kProgressTimer);
  if (ended.load(std::memory_order_acquire)) ShowProgressOf(run);
  shownRun = nullptr;
}

void WakeEventLoop() noexcept { ::PostMessageW(win32::OwnerWindow(), kRunEnded, 0, 0); }

void ShowRunProgress(RunProgress state, std::int64_t done, std::int64_t total) {
  switch (state) {
    case RunProgress::None:
      SetState(TBPF_NOPROGRESS);
      break;
    case RunProgress::Indeterminate:
      SetState(TBPF_INDETERMINATE);
      break;
    case RunProgress::Normal:
      SetState(TBPF_NORMAL);
      if (total > 0) SetValue(done, total);
      break;
    case RunProgress::Error:
      // The bar as far as the run got, in the error colour.
      if (total > 0) SetValue(done, total);
      SetState(TBPF_ERROR);
      break;
  }
}

}  // namespace common

WaitCursor::WaitCursor() {
  ++waitCursors;
  ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

WaitCursor::~WaitCursor() {
  --waitCursors;
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace ui
