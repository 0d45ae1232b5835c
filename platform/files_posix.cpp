#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/files_shared_posix.h"
#include "platform/syscalls_posix.h"
#include "platform/temporary_name.h"

namespace platform {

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
    // A FIFO with nobody reading it, or a socket, opened for writing without blocking.
    case ENXIO:
      return codes::kAccessDenied;
    case EBADF:
      return codes::kInvalidHandle;
    case EROFS:
      return codes::kReadOnlyFileSystem;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file-size limit
      return codes::kDiskFull;
    default:
      return 1000 + error;
  }
}

// The failure of a call on the file name, as InOutError.
[[noreturn]] void RaiseFromError(int error, const std::string& name) {
  throw InOutError(CodeFromErrno(error), name, error);
}

namespace {

[[noreturn]] void RaiseFromErrno(const std::string& name) { RaiseFromError(errno, name); }

// A write past the file-size limit would kill the process with SIGXFSZ in the middle of
// a line; ignored, it fails with EFBIG, which is reported as a full disk. Done when the
// program starts, as every program that links the file layer needs it.
[[maybe_unused]] const bool kFileSizeSignalIgnored = [] {
  std::signal(SIGXFSZ, SIG_IGN);
  return true;
}();

// Opens never wait: a FIFO or a terminal is refused after the open, not waited for.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY;

// The files this process has open, by identity. A handful at most, so a flat table: no
// allocation when a file is opened and closed once per output line.
struct Users {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  int readers = 0;
  int writers = 0;
};

// Never destroyed: handles of static storage may still close files during exit.
std::vector<Users>& Table() {
  static auto* table = new std::vector<Users>;
  return *table;
}

Users* Find(std::uint64_t device, std::uint64_t inode) {
  for (Users& users : Table()) {
    if (users.device == device && users.inode == inode) return &users;
  }
  return nullptr;
}

// Writes all size bytes to fd, the file name's; a failure is raised on name.
void WriteAll(int fd, const char* data, std::size_t size, const std::string& name) {
  while (size > 0) {
    ssize_t put = sys::Write(fd, data, size);
    if (put < 0) RaiseFromErrno(name);
    if (put == 0) throw InOutError(codes::kDiskFull, name);
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

// The folder of a name as the system finds it: "." for a bare name, "/" for one in the
// root.
std::string FolderOf(const std::string& name) {
  std::string::size_type slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

}  // namespace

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

OsFile::~OsFile() { CloseQuietly(); }

void OsFile::Forget() noexcept { known_ = false; }

void OsFile::Open(const std::string& name, Access access) {
  CloseQuietly();
  writing_ = access != Access::Read;
  bool reopen = access == Access::Append && known_ && name == knownName_;
  known_ = false;
  if (name.empty()) {
    fd_ = -1;
    open_ = true;
    return;
  }
  if (name.find('\0') != std::string::npos) throw InOutError(codes::kInvalidFilename, name);

  // Create-or-truncate opens without truncating: the file may turn out to be one the
  // sharing rule refuses, and its bytes must not change then.
  int flags = access == Access::Read     ? O_RDONLY
              : access == Access::Append ? O_WRONLY | O_APPEND
                                         : O_WRONLY | O_CREAT;
  int fd = sys::Open(name.c_str(), flags | kOpenFlags, 0666);
  if (fd < 0) {
    if (errno == ENOENT) throw InOutError(CodeForMissing(name), name);
    RaiseFromErrno(name);
  }
  struct stat info {};
  int code = 0;
  int error = 0;  // the system's, where a call failed
  if (reopen) {
    info.st_dev = static_cast<dev_t>(device_);
    info.st_ino = static_cast<ino_t>(inode_);
    info.st_mode = S_IFREG;
  }
  if (!reopen && sys::Fstat(fd, &info) != 0) {
    error = errno;
    code = CodeFromErrno(error);
  } else if (!S_ISREG(info.st_mode)) {
    code = codes::kAccessDenied;
  } else {
    const Users* users = Find(info.st_dev, info.st_ino);
    if (users != nullptr && (users->writers > 0 || (writing_ && users->readers > 0))) {
      code = codes::kSharingViolation;
    }
  }
  if (code == 0 && access == Access::CreateFresh && info.st_size != 0 &&
      sys::Ftruncate(fd, 0) != 0) {
    error = errno;
    code = CodeFromErrno(error);
  }
  if (code != 0) {
    sys::Close(fd);
    throw InOutError(code, name, error);
  }
  Users* users = Find(info.st_dev, info.st_ino);
  if (users == nullptr) {
    users = &Table().emplace_back();
    users->device = info.st_dev;
    users->inode = info.st_ino;
  }
  (writing_ ? users->writers : users->readers) += 1;
  fd_ = fd;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  open_ = true;
  known_ = true;
  if (!reopen) knownName_ = name;
}

std::size_t OsFile::Read(char* buffer, std::size_t size) {
  if (fd_ < 0) throw InOutError(codes::kInvalidHandle);
  ssize_t got = sys::Read(fd_, buffer, size);
  if (got < 0) {
    if (errno == EPIPE) return 0;
    RaiseFromErrno(knownName_);  // the name of the open file, kept at every open
  }
  return static_cast<std::size_t>(got);
}

void OsFile::Write(const char* data, std::size_t size) {
  if (fd_ < 0) throw InOutError(codes::kInvalidHandle);
  WriteAll(fd_, data, size, knownName_);
}

void OsFile::Release() noexcept {
  if (fd_ >= 0) {
    Users* users = Find(device_, inode_);
    if (users != nullptr) {
      (writing_ ? users->writers : users->readers) -= 1;
      if (users->readers == 0 && users->writers == 0) {
        *users = Table().back();
        Table().pop_back();
      }
    }
  }
  open_ = false;
  fd_ = -1;
}

void OsFile::Close() {
  if (!open_) return;
  int fd = fd_;
  Release();
  if (fd >= 0 && sys::Close(fd) != 0 && errno != EINTR) RaiseFromErrno(knownName_);
}

void OsFile::CloseQuietly() noexcept {
  if (!open_) return;
  int fd = fd_;
  Release();
  if (fd >= 0) sys::Close(fd);
}

std::size_t OpenFileCount() {
  std::size_t count = 0;
  for (const Users& users : Table()) count += users.readers + users.writers;
  return count;
}

namespace {

// Links a save may follow before it gives up, as the system's own limit.
constexpr int kMostLinks = 40;

// The name the symbolic links from name finally lead to; info is that file's, and
// exists false when nothing is there (yet).
std::string FollowLinks(const std::string& name, struct stat& info, bool& exists) {
  std::string path = name;
  for (int links = 0;; ++links) {
    if (sys::Lstat(path.c_str(), &info) != 0) {
      // A missing folder on the way is found, and named, by the create that follows.
      if (errno != ENOENT) RaiseFromErrno(path);
      exists = false;
      return path;
    }
    if (!S_ISLNK(info.st_mode)) {
      exists = true;
      return path;
    }
    if (links == kMostLinks) RaiseFromError(ELOOP, name);
    // Some file systems give no size for a link: the buffer grows until the target fits.
    std::string target;
    std::size_t room = static_cast<std::size_t>(std::max<off_t>(info.st_size, 255)) + 1;
    ssize_t got = 0;
    for (;; room *= 2) {
      target.resize(room);
      got = sys::Readlink(path.c_str(), target.data(), target.size());
      if (got < 0) RaiseFromErrno(path);
      if (static_cast<std::size_t>(got) < room) break;
    }
    target.resize(static_cast<std::size_t>(got));
    bool relative = !target.empty() && target[0] != '/';
    path = relative && path.find('/') != std::string::npos ? FolderOf(path) + "/" + target : target;
  }
}

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

void FileReplacement::Open(const std::string& name) {
  Abandon();
  if (name.empty() || name.find('\0') != std::string::npos) {
    throw InOutError(codes::kInvalidFilename, name);
  }
  struct stat info {};
  bool exists = false;
  target_ = FollowLinks(name, info, exists);
  if (exists) {
    if (!S_ISREG(info.st_mode)) throw InOutError(codes::kAccessDenied, target_);
    if (Find(info.st_dev, info.st_ino) != nullptr) {
      throw InOutError(codes::kSharingViolation, target_);
    }
    // A rename needs only the folder's permission: without this look, a file the user may
    // not write (read-only bits, an immutable file, a read-only mount under a writable
    // folder) would be replaced all the same. Opening it for writing, without truncating,
    // asks the system exactly what a write would need (owner, mode, ACLs, capabilities
    // such as root's, the mount) and changes nothing.
    int fd = sys::Open(target_.c_str(), O_WRONLY | kOpenFlags, 0);
    if (fd < 0 || (sys::Close(fd) != 0 && errno != EINTR)) RaiseFromErrno(target_);
  }
  mode_t mode = exists ? (info.st_mode & 07777) : 0666;
  for (int tries = 0;; ++tries) {
    std::string temporary = TemporaryName(target_, "/");
    int fd =
        sys::Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, mode);
    if (fd >= 0) {
      fd_ = fd;
      temporary_ = std::move(temporary);
      break;
    }
    if (errno == EEXIST && tries < kTemporaryNameTries) continue;
    if (errno == EACCES || errno == EPERM) {
      // The folder takes no new file. The settings may still be writable where they are
      // (a folder made read-only around a writable file): written in place, they are no
      // longer replaced in one step, but they are saved.
      inPlace_.Open(target_, Access::CreateFresh);
      return;
    }
    if (errno == ENOENT) throw InOutError(CodeForMissing(temporary), target_);
    RaiseFromErrno(target_);
  }
  // Created files get the permission bits the process's mask leaves; the new file is to
  // have the old one's.
  if (exists && sys::Fchmod(fd_, mode) != 0) {
    int error = errno;
    Abandon();
    RaiseFromError(error, target_);
  }
}

void FileReplacement::Write(const char* data, std::size_t size) {
  if (inPlace_.IsOpen()) {
    inPlace_.Write(data, size);
    return;
  }
  if (fd_ < 0) throw InOutError(codes::kFileNotOpen);
  try {
    WriteAll(fd_, data, size, target_);
  } catch (...) {
    Abandon();
    throw;
  }
}

void FileReplacement::Commit() {
  if (inPlace_.IsOpen()) {
    inPlace_.Close();
    return;
  }
  if (fd_ < 0) throw InOutError(codes::kFileNotOpen);
  auto fail = [this] {
    int error = errno;
    Abandon();
    RaiseFromError(error, target_);
  };
  if (sys::Fsync(fd_) != 0) fail();
  int fd = fd_;
  fd_ = -1;
  if (sys::Close(fd) != 0 && errno != EINTR) fail();
  if (sys::Rename(temporary_.c_str(), target_.c_str()) != 0) fail();
  temporary_.clear();

  // The rename lasts once the folder that records it is on the disk too.
  int folder = sys::Open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | kOpenFlags, 0);
  if (folder < 0) RaiseFromErrno(target_);
  int synced = sys::Fsync(folder);
  int error = errno;
  sys::Close(folder);
  // Some file systems cannot flush a folder (EINVAL); the rename is all they offer.
  if (synced != 0 && error != EINVAL) RaiseFromError(error, target_);
}

void FileReplacement::Abandon() noexcept {
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) sys::Unlink(temporary_.c_str());
  temporary_.clear();
  inPlace_.CloseQuietly();
}

}  // namespace platform
