// A long run on a thread of its own, the same over every window backend; the backend
// supplies what common/run_aside.h declares.
//
// A worker thread rather than the run stepped from the event loop: the run is one
// routine with its values at namespace scope, and stepping it would mean cutting it into
// resumable pieces. On its thread it stays exactly as it is; its values are the worker's
// alone until it ends, since nothing on the interface thread starts while it goes on
// (Form::Bind), and the end and any error come back to the interface thread here.
#include "ui/common/run_aside.h"

#include <chrono>
#include <exception>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "platform/thread_files.h"
#include "ui/application.h"
#include "ui/common/testing.h"

namespace ui {

namespace {
// How long a run may take and still be waited for without handling events.
constexpr std::chrono::milliseconds kQuickRun{50};

RunControl* current = nullptr;
bool endWhenStopped = false;
common::RunProgressHook progressHook = nullptr;

void ShowProgress(common::RunProgress state, std::int64_t done = 0, std::int64_t total = 0) {
  if (progressHook != nullptr) progressHook(state);
  common::ShowRunProgress(state, done, total);
}

// While it lives, every form shows the run going on (Form::ShowRunGoingOn); once it
// goes, the forms are as they were, the focus included.
class FormsShowRun {
 public:
  FormsShowRun() {
    const std::vector<Form*> forms = Application::Instance().Forms();
    shown_.reserve(forms.size());
    try {
      for (Form* form : forms) {
        shown_.push_back(form);
        form->ShowRunGoingOn(true);
      }
    } catch (...) {
      Restore();
      throw;
    }
  }
  ~FormsShowRun() { Restore(); }
  FormsShowRun(const FormsShowRun&) = delete;
  FormsShowRun& operator=(const FormsShowRun&) = delete;

 private:
  void Restore() noexcept {
    for (Form* form : shown_) {
      try {
        form->ShowRunGoingOn(false);
      } catch (...) {
        // Nothing is left to do for a form the window system fails to show as it was.
      }
    }
    shown_.clear();
  }

  std::vector<Form*> shown_;
};

}  // namespace

bool RunGoingOn() { return current != nullptr; }

bool common::EndAfterRun() noexcept {
  if (current == nullptr) return false;
  current->AskToStop();
  endWhenStopped = true;
  return true;
}

void common::SetRunProgressHook(RunProgressHook hook) noexcept { progressHook = hook; }

void RunAside(const std::function<void(RunControl&)>& work) {
  if (current != nullptr) return;
  RunControl run;
  std::exception_ptr error;
  bool shown = false;  // the wait cursor and the taskbar progress
  {
    current = &run;
    // No run goes on once this block is left, whatever happens in it.
    struct Ended {
      ~Ended() { current = nullptr; }
    } leaving;
    std::atomic<bool> ended{false};
    std::promise<void> endedPromise;
    std::future<void> endedFuture = endedPromise.get_future();
    std::exception_ptr workError;
    std::thread worker([&] {
      // The run's file calls, one open, write and close a line, cost less on a table of
      // the worker's own; it closes every file it opens before it ends.
      platform::OwnFileTable();
      try {
        work(run);
      } catch (...) {
        workError = std::current_exception();
      }
      ended.store(true, std::memory_order_release);
      endedPromise.set_value();
      common::WakeEventLoop();
    });
    // An error raised on this side while the worker runs (showing the run, the event
    // loop, memory running out) stops the run, and the worker is waited for before the
    // error is shown: it never outlives what it uses, and a thread left joinable would
    // end the program.
    std::exception_ptr raised;
    try {
      // A run that ends at once is waited for without handling events: a short run then
      // behaves as it always did (keys typed after the click come after it), and shows
      // no wait cursor, taskbar progress or disabled controls for a moment.
      if (endedFuture.wait_for(kQuickRun) != std::future_status::ready) {
        shown = true;
        const FormsShowRun forms;
        const WaitCursor waiting;
        ShowProgress(common::RunProgress::Indeterminate);
        common::RunEventsUntil(ended, run);
      }
    } catch (...) {
      raised = std::current_exception();
      run.AskToStop();
    }
    worker.join();
    // What the work raised after it was stopped for that error is not shown.
    error = raised ? raised : workError;
  }
  if (std::exchange(endWhenStopped, false)) {
    // The user closed the main window: no box, whatever the run ended with.
    if (shown) ShowProgress(common::RunProgress::None);
    Application::Instance().Terminate();
    return;
  }
  if (error) {
    // The error state while the box is up.
    ShowProgress(common::RunProgress::Error, run.Done(), run.Total());
    Application::Instance().Call([&error] { std::rethrow_exception(error); });
    shown = true;
  }
  if (shown) ShowProgress(common::RunProgress::None);
}

}  // namespace ui
