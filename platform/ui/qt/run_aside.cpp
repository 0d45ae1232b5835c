// The Qt backend's part of a long run: the events handled until the run's thread has
// ended. Qt answers the window manager's pings and repaints from there. A Linux desktop
// has no taskbar progress that every desktop shows, so the run's progress is not shown.
#include "platform/ui/common/run_aside.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

namespace platform::ui::common {

void RunEventsUntil(const std::atomic<bool>& ended, const RunControl&) {
  // Events by hand rather than a QEventLoop, which returns at once for good once
  // QCoreApplication::exit has been called outside a running event loop (as a test does).
  while (!ended.load(std::memory_order_acquire)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void WakeEventLoop() noexcept {
  // An event for the interface thread, posted after ended was set: the wait above either
  // sees it or has not begun yet.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

void ShowRunProgress(RunProgress, std::int64_t, std::int64_t) {}

}  // namespace platform::ui::common
