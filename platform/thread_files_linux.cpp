#include "platform/thread_files.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace platform {

void OwnFileTable() noexcept {
#if defined(__linux__)
  // A refusal leaves the thread on the shared table, which works the same, a little slower.
  (void)::unshare(CLONE_FILES);
#endif
}

}  // namespace platform
