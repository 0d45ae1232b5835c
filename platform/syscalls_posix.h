// The one seam through which the file layer makes every system call on POSIX. Each
// wrapper behaves as the POSIX call it names (returns -1 and sets errno on failure),
// retries calls interrupted by a signal (EINTR) except close, which is never retried,
// and first asks the fault hook (platform/fault_hook.h), so that a test can make any
// call fail with a chosen errno, or a read or write move fewer bytes than asked.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#include "platform/fault_hook.h"

namespace platform::sys {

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
