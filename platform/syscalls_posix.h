// The one seam through which the file layer makes every system call. Each wrapper
// behaves as the POSIX call it names (returns -1 and sets errno on failure), retries
// calls interrupted by a signal (EINTR) except close, which is never retried, and first
// asks the fault hook, so that a test can make any call fail with a chosen errno:
// permission and disk-full errors cannot be produced for real when tests run as root.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>

namespace platform::sys {

enum class Call { Open, Fstat, Stat, Read, Write, Ftruncate, Close };

// Called before every system call of the file layer, including each retry after EINTR.
// Returns 0 to let the call happen, or an errno value to fail it with that value without
// making it. An empty hook (the default) lets every call happen.
using FaultHook = std::function<int(Call)>;
void SetFaultHook(FaultHook hook);

int Open(const char* name, int flags, mode_t mode);
// The file's device, inode, type and size (the other fields are zero).
int Fstat(int fd, struct stat* info);
int Stat(const char* name, struct stat* info);
ssize_t Read(int fd, void* buffer, size_t size);
ssize_t Write(int fd, const void* data, size_t size);
int Ftruncate(int fd, off_t length);
// Never retried: after close returns, the descriptor is gone whatever the result.
int Close(int fd);

}  // namespace platform::sys
