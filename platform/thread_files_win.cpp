#include "platform/thread_files.h"

namespace platform {

// Windows' handle table is the process's; nothing is shared by a thread of its own.
void OwnFileTable() noexcept {}

}  // namespace platform
