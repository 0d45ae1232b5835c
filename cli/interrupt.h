// Ctrl+C for tamblet-run: SIGINT and SIGTERM on Linux, Ctrl+C and Ctrl+Break on a Windows
// console, ask the run to stop at its next line boundary instead of ending the process in
// the middle of a line. A second one ends the process as the system would have the first.
// One file a platform (interrupt_posix.cpp, interrupt_win.cpp).
#pragma once

#include <atomic>

namespace cli {

// Sets the handlers up and returns the flag they set, for engine::RunOptions::stop. A
// signal the program was started with ignored (a job started in the background by a
// shell, nohup) stays ignored.
const std::atomic<bool>* StopOnInterrupt();

}  // namespace cli
