#include <windows.h>

#include "cli/interrupt.h"

namespace cli {
namespace {

// Set from the console's handler thread.
std::atomic<bool> stopAsked{false};

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // A second press goes to the system's handler, which ends the process.
  if (stopAsked.exchange(true)) return FALSE;
  return TRUE;
}

}  // namespace

const std::atomic<bool>* StopOnInterrupt() {
  ::SetConsoleCtrlHandler(OnControl, TRUE);
  return &stopAsked;
}

}  // namespace cli
