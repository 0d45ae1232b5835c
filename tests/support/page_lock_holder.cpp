// page_lock_holder PAGE HELDFILE STOPFILE: holds the lock a run holds on the page it is
// writing (platform::PageLock), as another run would: takes it, keeping the page's bytes,
// makes the empty file HELDFILE, and keeps the lock until STOPFILE exists. Exits 0, or 2
// with the failure when the lock cannot be had. (Under Wine a program's output may reach
// its caller only when it ends, hence a file to say the lock is held.) Scripts use it to
// meet a page another run writes, at a moment of their own choosing rather than while a
// real run happens to be under way.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>

#include "platform/page_lock.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: page_lock_holder PAGE HELDFILE STOPFILE\n");
    return 2;
  }
  platform::PageLock lock;
  try {
    lock.Take(argv[1]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "page_lock_holder: %s\n", failure.what());
    return 2;
  }
  if (std::FILE* held = std::fopen(argv[2], "wb")) {
    std::fclose(held);
  } else {
    std::fprintf(stderr, "page_lock_holder: cannot make %s\n", argv[2]);
    return 2;
  }
  while (!std::filesystem::exists(argv[3])) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  lock.ReleaseQuietly();
  return 0;
}
