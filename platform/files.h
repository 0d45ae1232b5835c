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
// Names are used whole: no length limit of our own, a relative name resolves against the
// current directory at the open, and a name holding a zero byte is refused with code 3.
//
// The empty name stands for a standard stream, which a windowed program does not have:
// opening it succeeds and the first read or write fails with code 6. Nothing is ever
// created under the empty name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class Access { Read, CreateFresh, Append };

class OsFile {
 public:
  OsFile() = default;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;
  // A file still open is closed quietly.
  ~OsFile();

  // Opens the named file; for CreateFresh, creates it or truncates it to length zero.
  // An open file is closed quietly first. Throws InOutError; on failure stays closed.
  void Open(const std::string& name, Access access);

  // Reads up to size bytes into buffer; returns how many, 0 at the end of the file
  // (a broken pipe reads as the end). Throws InOutError.
  std::size_t Read(char* buffer, std::size_t size);

  // Writes all size bytes. Throws InOutError.
  void Write(const char* data, std::size_t size);

  // Closes the file. The file is released even when the system reports a failure,
  // which is then raised as InOutError.
  void Close();

  // Closes the file, if open, ignoring any failure. Never throws.
  void CloseQuietly() noexcept;

  bool IsOpen() const noexcept { return open_; }

 private:
  void Release() noexcept;

  bool open_ = false;
  int fd_ = -1;  // -1 for the absent standard stream of the empty name
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  bool writing_ = false;
};

// Number of files in the sharing table: the files this process has open through the
// layer. Tests use it to check that a failure left nothing open.
std::size_t OpenFileCount();

}  // namespace platform
