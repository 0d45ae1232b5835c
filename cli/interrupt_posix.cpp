#include <csignal>

#include "cli/interrupt.h"

namespace cli {
namespace {

// Set from the signal handler: a lock-free atomic is the one object it may touch.
std::atomic<bool> stopAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { stopAsked.store(true, std::memory_order_relaxed); }

}  // namespace

const std::atomic<bool>* StopOnInterrupt() {
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    struct sigaction on {};
    on.sa_handler = OnInterrupt;
    sigemptyset(&on.sa_mask);
    // Calls go on after the handler (the file layer retries what is interrupted), and the
    // next signal has the system's own effect again.
    on.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(signal, &on, nullptr);
  }
  return &stopAsked;
}

}  // namespace cli
