// page_lock_holder PAGE STOPFILE: holds the lock a run holds on the page it is writing
// (platform::PageLock), as another run would: takes it, keeping the page's bytes, prints
// "held", and keeps it until STOPFILE exists. Exits 0, or 2 with the failure when the
// lock cannot be had. Scripts use it to meet a page another run writes, at a moment of
// their own choosing rather than while a real run happens to be under way.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>

#include "platform/page_lock.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: page_lock_holder PAGE STOPFILE\n");
    return 2;
  }
  platform::PageLock lock;
  try {
    lock.Take(argv[1]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "page_lock_holder: %s\n", failure.what());
    return 2;
  }
  std::printf("held\n");
  std::fflush(stdout);
  while (!std::filesystem::exists(argv[2])) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  lock.ReleaseQuietly();
  return 0;
}
