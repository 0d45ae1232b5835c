#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/syscalls_posix.h"

namespace platform {
namespace {

// The one translation from errno to the system's failure codes. Values without a
// meaning of their own in the program's messages are moved above 1000, so that no
// errno number (EIO is 5) can ever read as one of the named codes.
int CodeFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return codes::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return codes::kInvalidFilename;
    case EMFILE:
    case ENFILE:
      return codes::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return codes::kAccessDenied;
    case EBADF:
      return codes::kInvalidHandle;
    case EROFS:
      return codes::kReadOnlyFileSystem;
    case ENOSPC:
    case EDQUOT:
      return codes::kDiskFull;
    default:
      return 1000 + error;
  }
}

[[noreturn]] void RaiseFromErrno() { throw InOutError(CodeFromErrno(errno)); }

struct Users {
  int readers = 0;
  int writers = 0;
};
using Identity = std::pair<std::uint64_t, std::uint64_t>;

// Never destroyed: handles of static storage may still close files during exit.
std::map<Identity, Users>& Table() {
  static auto* table = new std::map<Identity, Users>;
  return *table;
}

// A missing file and a missing folder both come back as ENOENT; the program tells them
// apart (2 and 3), so look at the folder the name points into.
int CodeForMissing(const std::string& name) {
  std::string::size_type slash = name.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return codes::kFileNotFound;
  std::string folder = name.substr(0, slash);
  struct stat info {};
  if (sys::Stat(folder.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode) ? codes::kFileNotFound : codes::kInvalidFilename;
  }
  return errno == ENOENT ? codes::kInvalidFilename : CodeFromErrno(errno);
}

}  // namespace

OsFile::~OsFile() { CloseQuietly(); }

void OsFile::Open(const std::string& name, Access access) {
  CloseQuietly();
  writing_ = access != Access::Read;
  if (name.empty()) {
    fd_ = -1;
    open_ = true;
    return;
  }
  if (name.find('\0') != std::string::npos) throw InOutError(codes::kInvalidFilename);

  // Create-or-truncate opens without truncating: the file may turn out to be one the
  // sharing rule refuses, and its bytes must not change then.
  int flags = access == Access::Read     ? O_RDONLY
              : access == Access::Append ? O_WRONLY | O_APPEND
                                         : O_WRONLY | O_CREAT;
  int fd = sys::Open(name.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == ENOENT) throw InOutError(CodeForMissing(name));
    RaiseFromErrno();
  }
  struct stat info {};
  int code = 0;
  if (sys::Fstat(fd, &info) != 0) {
    code = CodeFromErrno(errno);
  } else if (S_ISDIR(info.st_mode)) {
    code = codes::kAccessDenied;
  } else {
    auto it = Table().find({info.st_dev, info.st_ino});
    if (it != Table().end() && (it->second.writers > 0 || (writing_ && it->second.readers > 0))) {
      code = codes::kSharingViolation;
    }
  }
  if (code == 0 && access == Access::CreateFresh && info.st_size != 0 &&
      sys::Ftruncate(fd, 0) != 0) {
    code = CodeFromErrno(errno);
  }
  if (code != 0) {
    sys::Close(fd);
    throw InOutError(code);
  }
  Users& users = Table()[{info.st_dev, info.st_ino}];
  (writing_ ? users.writers : users.readers) += 1;
  fd_ = fd;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  open_ = true;
}

std::size_t OsFile::Read(char* buffer, std::size_t size) {
  if (fd_ < 0) throw InOutError(codes::kInvalidHandle);
  ssize_t got = sys::Read(fd_, buffer, size);
  if (got < 0) {
    if (errno == EPIPE) return 0;
    RaiseFromErrno();
  }
  return static_cast<std::size_t>(got);
}

void OsFile::Write(const char* data, std::size_t size) {
  if (fd_ < 0) throw InOutError(codes::kInvalidHandle);
  while (size > 0) {
    ssize_t put = sys::Write(fd_, data, size);
    if (put < 0) RaiseFromErrno();
    if (put == 0) throw InOutError(codes::kDiskFull);
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void OsFile::Release() noexcept {
  if (fd_ >= 0) {
    auto it = Table().find({device_, inode_});
    if (it != Table().end()) {
      (writing_ ? it->second.writers : it->second.readers) -= 1;
      if (it->second.readers == 0 && it->second.writers == 0) Table().erase(it);
    }
  }
  open_ = false;
  fd_ = -1;
}

void OsFile::Close() {
  if (!open_) return;
  int fd = fd_;
  Release();
  if (fd >= 0 && sys::Close(fd) != 0 && errno != EINTR) RaiseFromErrno();
}

void OsFile::CloseQuietly() noexcept {
  if (!open_) return;
  int fd = fd_;
  Release();
  if (fd >= 0) sys::Close(fd);
}

std::size_t OpenFileCount() {
  std::size_t count = 0;
  for (const auto& [identity, users] : Table()) count += users.readers + users.writers;
  return count;
}

}  // namespace platform
