#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/files_internal.h"
#include "platform/files_internal_posix.h"
#include "platform/syscalls_linux.h"
#include "platform/temporary_name.h"
#include "platform/testing.h"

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

void RaiseLastError(const std::string& name) { RaiseFromError(errno, name); }

namespace {

// A write past the file-size limit would kill the process with SIGXFSZ in the middle of
// a line; ignored, it fails with EFBIG, which is reported as a full disk. Done when the
// program starts, as every program that links the file layer needs it.
[[maybe_unused]] const bool kFileSizeSignalIgnored = [] {
  std::signal(SIGXFSZ, SIG_IGN);
  return true;
}();

// Opens never wait: a FIFO or a terminal is refused after the open, not waited for.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY;

// The files this process has open, by identity, with how many handles read and write each.
// A handful at most, so a flat array. An entry whose file is closed stays where it is
// until a new file needs its place: a page appended line by line is opened and closed
// once per line, and finds its entry where it left it, without allocating. A plain array
// with no destructor, so that handles of static storage may still close files during
// exit.
struct Users {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  int readers = 0;
  int writers = 0;

  bool Idle() const noexcept { return readers == 0 && writers == 0; }
};
struct SharingTable {
  Users* users = nullptr;
  std::size_t size = 0;
  std::size_t room = 0;
  // How many entries have been given to a file (Add): while it stays the same, every
  // entry still holds the file it held, at the same slot.
  std::uint64_t changes = 0;
};
constinit SharingTable table;

// The entry of the file anywhere in the table, nullptr when the file has none; slot is set
// to where it is.
Users* Search(std::uint64_t device, std::uint64_t inode, std::size_t& slot) {
  for (std::size_t at = 0; at < table.size; ++at) {
    if (table.users[at].device == device && table.users[at].inode == inode) {
      slot = at;
      return &table.users[at];
    }
  }
  return nullptr;
}

// The entry of the file, looked for at slot first, where it was last found.
inline Users* Find(std::uint64_t device, std::uint64_t inode, std::size_t& slot) {
  if (slot < table.size && table.users[slot].device == device && table.users[slot].inode == inode) {
    return &table.users[slot];
  }
  return Search(device, inode, slot);
}

// A new entry for the file, with no users yet, at slot: in the place of an idle one, or
// added. Throws std::bad_alloc.
Users& Add(std::uint64_t device, std::uint64_t inode, std::size_t& slot) {
  slot = 0;
  while (slot < table.size && !table.users[slot].Idle()) ++slot;
  if (slot == table.room) {
    std::size_t room = table.room == 0 ? 8 : table.room * 2;
    void* grown = std::realloc(table.users, room * sizeof(Users));
    if (grown == nullptr) throw std::bad_alloc();
    table.users = static_cast<Users*>(grown);
    table.room = room;
  }
  if (slot == table.size) ++table.size;
  table.users[slot] = Users{device, inode, 0, 0};
  ++table.changes;
  return table.users[slot];
}

// The entry of the file, pinned at slot: taken from there at once while the table has
// not changed since the entry was found there (changes, set here), and looked for, or
// added, otherwise. Throws std::bad_alloc.
inline Users& PinnedEntry(std::uint64_t device, std::uint64_t inode, std::size_t& slot,
                          std::uint64_t& changes) {
  if (changes == table.changes) return table.users[slot];
  Users* users = Find(device, inode, slot);
  if (users == nullptr) users = &Add(device, inode, slot);
  changes = table.changes;
  return *users;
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

void internal::WriteAll(int fd, const char* data, std::size_t size, const std::string& name) {
  while (size > 0) {
    ssize_t put = sys::Write(fd, data, size);
    if (put < 0) RaiseLastError(name);
    if (put == 0) throw InOutError(codes::kDiskFull, name);
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void FileHandle::Reset(PlatformFile file) noexcept {
  if (file_ != kNoFile) sys::Close(file_);
  file_ = file;
}

bool FileHandle::Close() noexcept {
  if (file_ == kNoFile) return true;
  // Linux releases the descriptor even when close is interrupted: that is a success.
  return sys::Close(Release()) == 0 || errno == EINTR;
}

namespace {

// The failure of an open of name, which found nothing under it when errno is ENOENT.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseOpenFailure(const std::string& name) {
  if (errno == ENOENT) throw InOutError(CodeForMissing(name), name, ENOENT);
  RaiseLastError(name);
}

[[noreturn, gnu::cold, gnu::noinline]] void RaiseSharingViolation(const std::string& name) {
  throw InOutError(codes::kSharingViolation, name);
}

// Whether the sharing rule refuses another handle of the file of users, for writing or not.
bool Refused(const Users* users, bool writing) {
  return users != nullptr && (users->writers > 0 || (writing && users->readers > 0));
}

}  // namespace

void OsFile::Open(const std::string& name, Access access) { OpenFile(name, access, false); }

void OsFile::CreateLocked(const std::string& name) {
  // The lock's refusal of a name, which the empty one (a standard stream) is here.
  if (name.empty()) throw InOutError(codes::kInvalidFilename, name);
  OpenFile(name, Access::CreateFresh, true);
}

void OsFile::OpenFile(const std::string& name, Access access, bool locked) {
  if (StartOpen(name, access)) return;
  if (name.find('\0') != std::string::npos) throw InOutError(codes::kInvalidFilename, name);
  name_ = name;

  // Create-or-truncate opens without truncating: the file may turn out to be one the
  // sharing rule refuses, and its bytes must not change then.
  int flags = access == Access::Read     ? O_RDONLY
              : access == Access::Append ? O_WRONLY | O_APPEND
                                         : O_WRONLY | O_CREAT;
  FileHandle file(sys::Open(name_.c_str(), flags | kOpenFlags, 0666));
  if (!file.IsValid()) RaiseOpenFailure(name_);
  if (locked) LockPage(file.Get(), name_);
  struct stat info;
  // A file opened for reading is asked its times too, for a reader that keeps its bytes
  // (Stamp); the layer never writes through that descriptor.
  const bool reading = access == Access::Read;
  if ((reading ? sys::FstatWithTimes(file.Get(), &info) : sys::Fstat(file.Get(), &info)) != 0) {
    RaiseLastError(name_);
  }
  if (!S_ISREG(info.st_mode)) throw InOutError(codes::kAccessDenied, name_);
  device_ = info.st_dev;
  inode_ = info.st_ino;
  if (reading) {
    constexpr std::int64_t kNanoseconds = 1000000000;
    stamp_ = {device_, inode_, static_cast<std::uint64_t>(info.st_size),
              info.st_mtim.tv_sec * kNanoseconds + info.st_mtim.tv_nsec,
              info.st_ctim.tv_sec * kNanoseconds + info.st_ctim.tv_nsec};
  }
  Users* users = Find(device_, inode_, slot_);
  if (Refused(users, writing_)) RaiseSharingViolation(name_);
  if (access == Access::CreateFresh && info.st_size != 0 && sys::Ftruncate(file.Get(), 0) != 0) {
    RaiseLastError(name_);
  }
  if (users == nullptr) users = &Add(device_, inode_, slot_);
  changes_ = table.changes;
  (writing_ ? users->writers : users->readers) += 1;
  file_ = std::move(file);
  open_ = true;
  known_ = true;
  stamped_ = reading;
}

bool OsFile::Stamp(FileStamp& stamp) const noexcept {
  if (!open_ || !stamped_) return false;
  stamp = stamp_;
  return true;
}

// Linux stamps a file's change time (ctime) at every change of its bytes, its length, its
// name's links or its times (utimensat included, whatever mtime it sets), with the time of
// the system's coarse clock at that change (or a finer reading of the same clock), cut to
// the file system's grain: a nanosecond on ext4, XFS and the like, 100 on NTFS, 10
// milliseconds on exFAT, a second on old ext3 inodes, 2 seconds on FAT; nothing sets it
// otherwise. So when the coarse clock read now is past the open's ctime by the grain, any
// change from now on stamps a later ctime, and a later open that finds the same stamp
// finds the bytes unchanged since now. (A change between the open and now may keep the
// open's ctime, within its grain; the bytes read after now are then the changed ones.)
//
// The grain is not told, but a ctime is a whole number of grains: the grains of the file
// systems above are powers of ten of nanoseconds (below a second) or FAT's 2 seconds, so
// ten times the largest power of ten that divides the ctime covers it, and a ctime of
// whole seconds is taken as 2 seconds' grain (ChangeStampMargin).
//
// Only on a file system of a block device of this machine (a device number with a major
// number): a network or user-space file system (NFS, SMB, FUSE) has its ctime stamped by
// another clock, or made up, and is read again at every open; so are tmpfs and btrfs,
// whose devices have no such number either. What this cannot see: the system's clock set
// back, or a program writing the file through a shared mapping it had written before,
// whose later writes to the same pages the system stamps only once they are written out.
namespace {

constexpr std::int64_t kBillion = 1000000000;
std::int64_t changeStampMargin = -1;  // a test's margin; -1: ChangeStampMargin's

}  // namespace

std::int64_t ChangeStampMargin(std::int64_t changed) {
  std::int64_t grain = 1;
  while (grain < kBillion && changed % (grain * 10) == 0) grain *= 10;
  return grain == kBillion ? 2 * kBillion : grain * 10;
}

std::int64_t CoarseClockNow() {
  struct timespec now {};
  if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return 0;
  return static_cast<std::int64_t>(now.tv_sec) * kBillion + now.tv_nsec;
}

std::int64_t SetChangeStampMargin(std::int64_t nanoseconds) {
  return std::exchange(changeStampMargin, nanoseconds);
}

bool OsFile::ChangesWillShow() const noexcept {
  if (!open_ || !stamped_ || major(static_cast<dev_t>(stamp_.device)) == 0) return false;
  if (stamp_.changed <= 0) return false;
  const std::int64_t margin =
      changeStampMargin >= 0 ? changeStampMargin : ChangeStampMargin(stamp_.changed);
  return stamp_.changed + margin <= CoarseClockNow();
}

// The reopen of AppendAgain and AppendLineAgain, with no file open and known_ set: the
// name opened again, the sharing rule asked of the file's entry, the file counted as
// written. Its failures are raised out of line, so that the line's path stays short.
[[gnu::always_inline]] inline void OsFile::ReopenForAppend() {
  known_ = false;
  writing_ = true;
  FileHandle file(sys::Open(name_.c_str(), O_WRONLY | O_APPEND | kOpenFlags, 0666));
  if (!file.IsValid()) RaiseOpenFailure(name_);
  Users& users = PinnedEntry(device_, inode_, slot_, changes_);
  if (users.writers > 0 || users.readers > 0) RaiseSharingViolation(name_);
  users.writers += 1;
  file_ = std::move(file);
  open_ = true;
  known_ = true;
}

bool OsFile::AppendAgain() {
  if (!known_) return false;
  CloseQuietly();
  ReopenForAppend();
  return true;
}

std::size_t OsFile::Read(char* buffer, std::size_t size) {
  if (!file_.IsValid()) throw InOutError(codes::kInvalidHandle);
  ssize_t got = sys::Read(file_.Get(), buffer, size);
  if (got < 0) {
    if (errno == EPIPE) return 0;
    RaiseLastError(name_);
  }
  return static_cast<std::size_t>(got);
}

void OsFile::Write(const ByteRun* runs, std::size_t count) {
  if (!file_.IsValid()) throw InOutError(codes::kInvalidHandle);
  // As many runs a call as the system takes; a call that moves part of them goes on
  // from the byte where it stopped.
  constexpr std::size_t kMostRuns = 64;
  struct iovec parts[kMostRuns];
  std::size_t next = 0;     // the first run not in parts
  std::size_t skipped = 0;  // bytes of runs[next] already written
  while (next < count) {
    int taken = 0;
    for (std::size_t k = next; k < count && taken < int(kMostRuns); ++k) {
      const std::size_t done = k == next ? skipped : 0;
      parts[taken].iov_base = const_cast<char*>(runs[k].data + done);
      parts[taken].iov_len = runs[k].size - done;
      ++taken;
    }
    ssize_t put = sys::Writev(file_.Get(), parts, taken);
    if (put < 0) RaiseLastError(name_);
    std::size_t left = static_cast<std::size_t>(put);
    if (left == 0) {
      // Nothing moved: a full disk, unless nothing was asked.
      std::size_t asked = 0;
      for (int k = 0; k < taken; ++k) asked += parts[k].iov_len;
      if (asked != 0) throw InOutError(codes::kDiskFull, name_);
    }
    for (int k = 0; k < taken; ++k) {
      const std::size_t rest = runs[next].size - skipped;
      if (left < rest) {
        skipped += left;
        break;
      }
      left -= rest;
      skipped = 0;
      ++next;
    }
  }
}

void OsFile::Unregister() noexcept {
  if (file_.IsValid()) {
    Users* users = Find(device_, inode_, slot_);
    if (users != nullptr) (writing_ ? users->writers : users->readers) -= 1;
  }
  open_ = false;
}

// The rest of a line that the write of AppendLineAgain did not take (put bytes of it did, or
// it failed when put is negative), with the file closed quietly when that fails too.
void OsFile::FinishAppend(const char* data, std::size_t size, std::ptrdiff_t put) {
  try {
    if (put < 0) RaiseLastError(name_);
    if (put == 0) throw InOutError(codes::kDiskFull, name_);
    internal::WriteAll(file_.Get(), data + put, size - static_cast<std::size_t>(put), name_);
  } catch (...) {
    CloseQuietly();
    throw;
  }
}

// The call made for every line of a page: the reopen, the write and the close written out
// here, their failures raised out of line.
[[gnu::flatten]] bool OsFile::AppendLineAgain(const char* data, std::size_t size) {
  if (open_ || !known_) return false;
  ReopenForAppend();
  const ssize_t put = sys::Write(file_.Get(), data, size);
  if (put != static_cast<ssize_t>(size)) FinishAppend(data, size, put);
  // As Close: the entry ReopenForAppend counted the file in is at slot_ still, as nothing
  // has opened a file since.
  table.users[slot_].writers -= 1;
  open_ = false;
  if (!file_.Close()) RaiseLastError(name_);
  return true;
}

std::size_t OpenFileCount() {
  std::size_t count = 0;
  for (std::size_t at = 0; at < table.size; ++at) {
    count += table.users[at].readers + table.users[at].writers;
  }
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
      if (errno != ENOENT) RaiseLastError(path);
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
      if (got < 0) RaiseLastError(path);
      if (static_cast<std::size_t>(got) < room) break;
    }
    target.resize(static_cast<std::size_t>(got));
    bool relative = !target.empty() && target[0] != '/';
    path = relative && path.find('/') != std::string::npos ? FolderOf(path) + "/" + target : target;
  }
}

}  // namespace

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
    std::size_t slot = 0;
    const Users* users = Find(info.st_dev, info.st_ino, slot);
    if (users != nullptr && !users->Idle()) {
      throw InOutError(codes::kSharingViolation, target_);
    }
    // A rename needs only the folder's permission: without this look, a file the user may
    // not write (read-only bits, an immutable file, a read-only mount under a writable
    // folder) would be replaced all the same. Opening it for writing, without truncating,
    // asks the system exactly what a write would need (owner, mode, ACLs, capabilities
    // such as root's, the mount) and changes nothing.
    FileHandle target(sys::Open(target_.c_str(), O_WRONLY | kOpenFlags, 0));
    if (!target.IsValid() || !target.Close()) RaiseLastError(target_);
  }
  mode_t mode = exists ? (info.st_mode & 07777) : 0666;
  for (int tries = 0;; ++tries) {
    std::string temporary = TemporaryName(target_, "/");
    int fd =
        sys::Open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kOpenFlags, mode);
    if (fd >= 0) {
      temporaryFile_.Reset(fd);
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
    RaiseLastError(target_);
  }
  // Created files get the permission bits the process's mask leaves; the new file is to
  // have the old one's.
  if (exists && sys::Fchmod(temporaryFile_.Get(), mode) != 0) {
    int error = errno;
    Abandon();
    RaiseFromError(error, target_);
  }
}

void FileReplacement::CommitTemporary() {
  auto fail = [this] {
    int error = errno;
    Abandon();
    RaiseFromError(error, target_);
  };
  if (sys::Fsync(temporaryFile_.Get()) != 0) fail();
  if (!temporaryFile_.Close()) fail();
  if (sys::Rename(temporary_.c_str(), target_.c_str()) != 0) fail();
  temporary_.clear();

  // The rename lasts once the folder that records it is on the disk too.
  FileHandle folder(sys::Open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | kOpenFlags, 0));
  if (!folder.IsValid()) RaiseLastError(target_);
  int synced = sys::Fsync(folder.Get());
  int error = errno;
  folder.Reset();
  // Some file systems cannot flush a folder (EINVAL); the rename is all they offer.
  if (synced != 0 && error != EINVAL) RaiseFromError(error, target_);
}

void FileReplacement::Abandon() noexcept {
  temporaryFile_.Reset();
  if (!temporary_.empty()) sys::Unlink(temporary_.c_str());
  temporary_.clear();
  inPlace_.CloseQuietly();
}

}  // namespace platform
