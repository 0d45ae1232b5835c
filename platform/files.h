// Files as the program's text files need them: open by name for reading, for
// create-or-truncate or for appending, read, write and close, each failure raised as an
// InOutError with the system's failure code.
//
// Sharing. The program was designed for a platform whose opens lock files against each
// other; the layer gives the same rules with a table of the files this process has
// open, keyed by the file's identity (device and inode), so a second name or a link to
// an open file is the same file:
//   - a file open for reading may be opened again for reading;
//   - opening for writing a file open for reading, or opening in any way a file open for
//     writing, fails with code 32 (sharing violation) before any byte of it changes.
// Unlike the original platform, other processes are not held off: the table only knows
// this process's own files.
//
// Only regular files are read or written: every open is made so that it cannot block
// (a FIFO with no writer, a terminal), and a name that turns out to be anything but a
// regular file (a folder, FIFO, socket or device) is refused with code 5 before a byte
// of it is read or written.
//
// A file growing past the process's file-size limit fails with code 112, as a full disk
// does; the signal the system would send for it is ignored from start-up on.
//
// Names are used whole: no length limit of our own, a relative name resolves against the
// current directory at the open, and a name holding a zero byte is refused with code 3.
//
// The empty name stands for a standard stream, which a windowed program does not have:
// opening it succeeds and the first read or write fails with code 6. Nothing is ever
// created under the empty name.
//
// On Windows the system itself keeps the sharing rules, against other processes too, and
// the layer keeps no table (see files_win.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The system's handle of an open file, each system's own type: a descriptor on POSIX, a
// HANDLE on Windows (a void*: windows.h stays out of this header). kNoFile is the value
// of a handle that holds no file. On Windows a handle that holds none has two values:
// null, and INVALID_HANDLE_VALUE (all bits set), which CreateFileW returns on failure;
// IsFile says which values are files.
#if defined(_WIN32)
using PlatformFile = void*;
inline constexpr PlatformFile kNoFile = nullptr;
inline bool IsFile(PlatformFile file) noexcept {
  return file != kNoFile && reinterpret_cast<std::intptr_t>(file) != -1;
}
#else
using PlatformFile = int;
inline constexpr PlatformFile kNoFile = -1;
inline bool IsFile(PlatformFile file) noexcept { return file >= 0; }
#endif

// Owns one open PlatformFile and closes it exactly once: by Close, or quietly (a failure
// ignored) when it is reset, moved onto or destroyed. Release gives the file up without
// closing it. Given a value that is no file (IsFile), it holds none: the result of a
// failed open can be handed to it as it is, and checked with IsValid. It can be moved, never
// copied, so that no file has two owners. Every close goes through the system-call seam.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(PlatformFile file) noexcept : file_(IsFile(file) ? file : kNoFile) {}
  FileHandle(FileHandle&& other) noexcept : file_(other.Release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Reset(); }

  bool IsValid() const noexcept { return IsFile(file_); }
  PlatformFile Get() const noexcept { return file_; }
  // The file, no longer owned: the handle holds none and closes nothing.
  [[nodiscard]] PlatformFile Release() noexcept {
    PlatformFile file = file_;
    file_ = kNoFile;
    return file;
  }
  // Closes the file held, if any, ignoring a failure; then holds file.
  void Reset(PlatformFile file = kNoFile) noexcept;
  // Closes the file held; afterwards the handle holds none, whatever the result (the
  // system releases a file even when its close fails). Returns false when the system
  // reports a failure, with its code in errno (GetLastError on Windows). An interrupted
  // close has closed the file and succeeds. True when no file is held.
  bool Close() noexcept;

 private:
  PlatformFile file_ = kNoFile;
};

enum class Access { Read, CreateFresh, Append };

// What a file was when it was opened for reading: which file (device and inode), its
// length, and the times of the last change of its bytes and of the file itself, in
// nanoseconds since 1970, as the system gave them at the open.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;

  bool operator==(const FileStamp&) const = default;
};

// A run of bytes of a page, for a write of several at once.
struct ByteRun {
  const char* data;
  std::size_t size;
};

class OsFile {
 public:
  OsFile() = default;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;
  // A file still open is closed quietly.
  ~OsFile() { CloseQuietly(); }

  // Opens the named file; for CreateFresh, creates it or truncates it to length zero.
  // An open file is closed quietly first. Throws InOutError; on failure stays closed.
  //
  // Reopening for appending, by the same name, the file this handle had open last (since
  // Forget) is AppendAgain.
  void Open(const std::string& name, Access access);

  // Opens for appending, by the same name, the file this handle had open last, as
  // Open(name, Access::Append) would, when that open succeeded and nothing was forgotten
  // since; returns false, and does nothing, otherwise. The name was checked at that open
  // and is not looked at again, and the file's identity as found then is taken instead of
  // asking the system again: the name is held to mean the same file. The sharing rules
  // still apply to it, and a collision this process can cause (the file opened meanwhile
  // under another name) is still refused; only a file swapped under the name by another
  // program goes unseen. This saves a call and the name's checks on every line of a page,
  // which is appended line by line. (On Windows the system is asked about the file at
  // every open, and keeps the sharing rules itself.) Throws InOutError as Open does.
  bool AppendAgain();
  // AppendAgain, then Write of size bytes, then Close: one line of a page appended with its
  // own open, write and close. On a failure of the write the file is closed quietly. Returns
  // false, and does nothing, where AppendAgain would, or when a file is open.
  bool AppendLineAgain(const char* data, std::size_t size);

#if !defined(_WIN32)
  // Open(name, Access::CreateFresh) with the page lock of platform/page_lock.h taken on
  // the file's own descriptor right after the system opens it, before the file is looked
  // at or cut, and held until the file is closed. The errors are PageLock::Take's, then
  // Open's, in that order (another run's lock 33). One open for the lock and the page,
  // where the two would take two. (On Windows a page's handle shares no writing, so
  // another run would meet it as a sharing violation instead of the lock: the lock keeps
  // a handle of its own there.)
  void CreateLocked(const std::string& name);
#endif

  // Drops what is kept for AppendAgain: the next open asks the system.
  void Forget() noexcept { known_ = false; }

  // Reads up to size bytes into buffer; returns how many, 0 at the end of the file
  // (a broken pipe reads as the end). Throws InOutError.
  std::size_t Read(char* buffer, std::size_t size);

  // Writes all size bytes. Throws InOutError.
  void Write(const char* data, std::size_t size);
  // Writes the bytes of count runs, in order, as Write of them joined would, in as few
  // calls as the system takes (on POSIX one writev when the disk takes it all; on Windows
  // one write a run). Throws InOutError.
  void Write(const ByteRun* runs, std::size_t count);

  // The stamp of the file this handle opened for reading, as the open found it; false
  // where there is none (a write open, the empty name, a closed handle, or Windows, where
  // the open asks nothing of the kind).
  bool Stamp(FileStamp& stamp) const noexcept;
  // Whether every change made to the file open for reading from now on will show in its
  // stamp, so that bytes read from it from now on, up to its length at the open, are its
  // bytes for as long as a later open finds the same stamp. True only where the system
  // shows it (see files_linux.cpp): never on Windows.
  bool ChangesWillShow() const noexcept;

  // Closes the file. The file is released even when the system reports a failure,
  // which is then raised as InOutError.
  void Close();

  // Closes the file, if open, ignoring any failure. Never throws. Written here, so that
  // the reopen of every line of a page (AppendLineAgain) makes it in line.
  void CloseQuietly() noexcept {
    if (!open_) return;
    Unregister();
    file_.Reset();
  }

  bool IsOpen() const noexcept { return open_; }

 private:
#if !defined(_WIN32)
  // Open, with the page lock taken first when locked.
  void OpenFile(const std::string& name, Access access, bool locked);
#endif
  // What every open does first, on each system: an append by the name of the last open
  // is AppendAgain; otherwise the file open is closed quietly, and the empty name opens
  // the absent standard stream. True when that was the whole open.
  bool StartOpen(const std::string& name, Access access);
  // Takes the file out of the sharing table (on Windows, out of the count of open files);
  // the caller then closes the handle.
  void Unregister() noexcept;
#if !defined(_WIN32)
  // The reopen of AppendAgain and AppendLineAgain, with no file open and the last open
  // known.
  inline void ReopenForAppend();
  // What AppendLineAgain does where its write moved put bytes of size (-1: failed).
  [[gnu::cold, gnu::noinline]] void FinishAppend(const char* data, std::size_t size,
                                                 std::ptrdiff_t put);
#endif

  FileHandle file_;  // holds none for the absent standard stream of the empty name
  bool open_ = false;
  bool writing_ = false;
  bool known_ = false;  // the last open succeeded, and AppendAgain may take its file again
  std::string name_;    // the name of the last open: the errors name it; AppendAgain opens it
  // Windows: name_ as the system's wide calls take it, made once a name.
  std::wstring wideName_;
  // POSIX: the sharing table's key of the file of the last open, and where in the table
  // its entry was last found.
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  std::size_t slot_ = 0;
  // The table's count of changes when the entry of the file was last found at slot_: set
  // by every open that succeeds, looked at only while known_ holds.
  std::uint64_t changes_ = 0;
  // POSIX: the stamp of the file of the last open for reading (stamped_), as that open found it.
  FileStamp stamp_;
  bool stamped_ = false;
};

// A file written anew as one step: until Commit succeeds the named file keeps its old
// bytes (or stays absent), and once it succeeds it holds all of the new ones, whatever
// fails or whenever the process is killed on the way. A failure of any step is raised
// as InOutError with the code of the failed call, as OsFile's are.
//
// The bytes go to a new temporary file beside the target, created exclusively under a
// name no other program can guess; Commit flushes it to the disk, renames it over the
// target and flushes the folder, so that the rename itself lasts (on Windows the new file
// replaces the old one with ReplaceFileW, or is moved to a name not taken yet, and there
// is no folder to flush). Where the folder takes no new file (it may not be written) but
// the target itself may be, the target is written in place instead, which is not
// atomic: a failure then leaves it cut.
//
// The target is the file the name finally points to: a symbolic link is followed, and
// stays a link to the new file. An existing target keeps its permission bits; a new one
// gets those a created file gets. (Windows programs make no links; an existing target
// keeps its access rights, owner and attributes, a new one gets those its folder hands
// down.) A target that is not a regular file is refused with 5, and one this process has
// open through OsFile with 32, before anything is written.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Abandons a replacement not committed: the temporary file is removed. Never throws.
  ~FileReplacement();

  // Starts replacing the named file. Throws InOutError; on failure nothing is left.
  void Open(const std::string& name);
  // Writes all size bytes of the new contents. Throws InOutError.
  void Write(const char* data, std::size_t size);
  // Makes the new contents the file's, as described above. Throws InOutError: a failure
  // before the rename leaves the old file and removes the temporary one; a failure to
  // flush the folder after it is raised too, with the new contents in place.
  void Commit();

 private:
  // Each system's part of Commit: the temporary file, written whole, takes the target's
  // place.
  void CommitTemporary();
  void Abandon() noexcept;

  FileHandle temporaryFile_;  // the new file, until it is closed
  std::string target_;        // the file replaced, links followed
  std::string temporary_;     // the new file's name, until it is renamed; empty when in place
  OsFile inPlace_;            // the target itself, where no temporary file can be made
  // Whether the target existed (Windows replaces it, or moves over a name); POSIX does
  // not ask.
  [[maybe_unused]] bool replacing_ = false;
};

}  // namespace platform
