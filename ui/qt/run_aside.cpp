// The Qt backend's part of a long run: the events handled until the run's thread has
// ended. Qt answers the window manager's pings and repaints from there. A Linux desktop
// has no taskbar progress that every desktop shows, so the run's progress is not shown.
#include "ui/common/run_aside.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

namespace ui::common {

void RunEventsUntil(const std::atomic<bool>& ended, const RunControl&) {
  // Events by hand rather than a QEventLoop, which returns at once for good once
  // QCoreApplication::exit has been called outside a running event loop (as a test does).
  while (!ended.load(std::memory_order_acquire)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void WakeEventLoop() noexcept {
  // Called after ended was set: the interface thread's wait above returns, or, when it has
  // not begun yet, returns at once. The dispatcher's wake-up is made for other threads and
  // carries nothing across; an event posted for the purpose would be made on this thread
  // and destroyed on the other, an order kept by Qt's own locks, which the thread
  // sanitizer does not see.
  QCoreApplication::eventDispatcher()->wakeUp();
}

void ShowRunProgress(RunProgress, std::int64_t, std::int64_t) {}

}  // namespace ui::common
