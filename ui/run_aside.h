// A long run from the windows: work that takes seconds or minutes (the replication run)
// done on a thread of its own while the event loop goes on, so that the windows repaint,
// answer the desktop and can be moved, and the user can stop it by closing the main
// window.
//
// While a run goes on:
// - the handlers bound to buttons and menu items start nothing (Form::AddButton and
//   Form::AddMenuItem; those added with DuringRun::Handled still run), so nothing can
//   start a second run or touch what the run uses, and nothing is queued for later;
// - once the run has lasted 50 ms, those buttons and menu items show disabled and every
//   edit read-only (Form::ShowRunGoingOn); the windows stay enabled, and at the end
//   every control is as before, with the focus where it was;
// - the wait cursor shows over every window of the application;
// - the program's taskbar button, where the desktop has one, shows how far the run has
//   got (at most every 50 ms), and the error state while a failed run's box is up;
// - closing the main form (its close box, Alt+F4, a handler calling Form::Close) asks the
//   work to stop (RunControl::Stop) and ends the program once it has stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace ui {

// What a run aside and the windows tell each other. The work reads Stop and calls
// Progress from its own thread; the windows read them from theirs.
class RunControl {
 public:
  RunControl() = default;
  RunControl(const RunControl&) = delete;
  RunControl& operator=(const RunControl&) = delete;

  // Holds true once the user has asked the run to stop (the main window closed); the work
  // is to stop at its next chance and return or raise.
  const std::atomic<bool>& Stop() const { return stop_; }
  // How far the work has got: done of total steps (pages), total 0 while it is not
  // known. Two relaxed stores: cheap enough to call for every step.
  void Progress(std::int64_t done, std::int64_t total) noexcept {
    done_.store(done, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
  }

  std::int64_t Done() const noexcept { return done_.load(std::memory_order_relaxed); }
  std::int64_t Total() const noexcept { return total_.load(std::memory_order_relaxed); }
  void AskToStop() noexcept { stop_.store(true, std::memory_order_relaxed); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> done_{0};
  std::atomic<std::int64_t> total_{0};
};

// Runs work(control) on a thread of its own and returns once it has ended, running the
// event loop meanwhile. The work must touch nothing the windows use, and the windows
// nothing the work uses until it ends. An error the work raises is shown as the error
// box, as Application::Call shows it, once the work has ended; one raised after the user
// asked the run to stop is not shown (the program is ending). An error raised on this
// thread while the work runs (the run's display, the event loop) asks the work to stop,
// waits for it, and is shown as the error box in its place. Called while a run goes on,
// it does nothing.
void RunAside(const std::function<void(RunControl&)>& work);

// Whether a run aside goes on.
bool RunGoingOn();

// Whether a form's handler runs while a run aside goes on: Ignored starts nothing, which
// is what every handler that starts something wants; Handled is for the handlers that
// only close or hide a window.
enum class DuringRun { Ignored, Handled };

}  // namespace ui
