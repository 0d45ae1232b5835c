// The table of open files a thread works with.
#pragma once

namespace platform {

// Gives the calling thread a table of open files of its own (Linux: unshare(CLONE_FILES)):
// the files it opens from then on are its alone, and the system's calls on them skip the
// locking a table that several threads share needs. It starts as a copy of the process's
// table, so a file another thread closes meanwhile stays open in it until the thread ends.
// For a thread that opens and closes its own files (a run on its own thread); every other
// thread goes on with the process's table. Does nothing where the system has no such
// table or refuses (a sandbox). Never fails.
void OwnFileTable() noexcept;

}  // namespace platform
