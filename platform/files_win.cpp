// The file layer over Win32. The system itself gives the sharing rule: every open
// shares reading only (FILE_SHARE_READ), so a second open the rule refuses fails with
// ERROR_SHARING_VIOLATION (32) before any byte of the file changes, against other
// processes too. Codes are GetLastError's values as they come; they are the codes the
// program's messages were written for.
#include <windows.h>

#include <atomic>
#include <cctype>
#include <string>
#include <type_traits>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/files_internal.h"
#include "platform/files_internal_win.h"
#include "platform/syscalls_win.h"
#include "platform/temporary_name.h"
#include "platform/testing.h"
#include "platform/wide_text_win.h"

namespace platform {

// files.h names the handle type without windows.h.
static_assert(std::is_same_v<PlatformFile, HANDLE>);

void Raise(DWORD code, const std::string& name) {
  throw InOutError(static_cast<int>(code), name, static_cast<int>(code));
}

void RaiseLastError(const std::string& name) { Raise(::GetLastError(), name); }

namespace {

// Files open through the layer, for OpenFileCount.
std::atomic<std::size_t> openCount{0};

// The most one ReadFile or WriteFile is asked to move.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

// True when every ":" of name is a drive's: "C:page" names a file in drive C's current
// folder, but any other colon names a stream of a file ("ab:c" is the hidden stream "c"
// of a file "ab" on NTFS), which the program never means. The drive may follow the
// prefix of a long or a device name ("\\?\C:...", "\\.\C:...").
bool OnlyDriveColons(const std::string& name) {
  std::size_t drive = name.rfind("\\\\?\\", 0) == 0 || name.rfind("\\\\.\\", 0) == 0 ? 4 : 0;
  for (std::size_t colon = name.find(':'); colon != std::string::npos;
       colon = name.find(':', colon + 1)) {
    const unsigned char letter = static_cast<unsigned char>(name[drive]);
    const bool isDrive = colon == drive + 1 && letter < 0x80 && std::isalpha(letter);
    if (!isDrive) return false;
  }
  return true;
}

}  // namespace

DWORD DiskFileCode(HANDLE handle) {
  const DWORD type = sys::GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return ::GetLastError();
  // A console, a device or a pipe: not a file the program reads or writes.
  return type == FILE_TYPE_DISK ? NO_ERROR : ERROR_ACCESS_DENIED;
}

std::wstring WideName(const std::string& name) {
  if (name.find('\0') != std::string::npos) throw InOutError(codes::kInvalidFilename, name);
  if (!OnlyDriveColons(name)) Raise(ERROR_INVALID_NAME, name);
  return ToWide(CP_ACP, name);
}

// In calls of at most kMostPerCall.
void internal::WriteAll(HANDLE file, const char* data, std::size_t size, const std::string& name) {
  while (size > 0) {
    DWORD put = 0;
    DWORD asked = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
    if (!sys::WriteFile(file, data, asked, &put)) RaiseLastError(name);
    if (put == 0) throw InOutError(codes::kDiskFull, name);
    data += put;
    size -= put;
  }
}

void FileHandle::Reset(PlatformFile file) noexcept {
  if (IsFile(file_)) sys::CloseHandle(file_);
  file_ = IsFile(file) ? file : kNoFile;
}

bool FileHandle::Close() noexcept {
  if (!IsFile(file_)) return true;
  return sys::CloseHandle(Release()) != FALSE;
}

namespace {

// The file name, wide as the system's calls take it, opened with access: a disk file,
// truncated for CreateFresh, at its end for Append. Throws InOutError naming name.
FileHandle OpenDiskFile(const std::wstring& wide, const std::string& name, Access access) {
  // Create-or-truncate opens without truncating: the name may turn out to be a device,
  // which is refused, and its bytes must not change then.
  DWORD rights = access != Access::Read ? GENERIC_WRITE : GENERIC_READ;
  // Others may read a file while it is open, and nobody may write it; since no open of
  // the program shares writing, a file open for writing refuses every other open of it.
  DWORD share = FILE_SHARE_READ;
  DWORD disposition = access == Access::CreateFresh ? OPEN_ALWAYS : OPEN_EXISTING;
  FileHandle file(sys::OpenHandle(wide.c_str(), rights, share, disposition));
  if (!file.IsValid()) RaiseLastError(name);
  DWORD code = DiskFileCode(file.Get());
  if (code == NO_ERROR && access == Access::CreateFresh && !sys::SetEndOfFile(file.Get())) {
    code = ::GetLastError();
  } else if (code == NO_ERROR && access == Access::Append && !sys::SeekToEnd(file.Get())) {
    code = ::GetLastError();
  }
  if (code != NO_ERROR) Raise(code, name);
  return file;
}

}  // namespace

void OsFile::Open(const std::string& name, Access access) {
  if (StartOpen(name, access)) return;
  wideName_ = WideName(name);
  name_ = name;
  file_ = OpenDiskFile(wideName_, name_, access);
  open_ = true;
  known_ = true;
  ++openCount;
}

// The name was made wide, and checked, at the open that found it.
bool OsFile::AppendAgain() {
  if (!known_) return false;
  CloseQuietly();
  known_ = false;
  writing_ = true;
  file_ = OpenDiskFile(wideName_, name_, Access::Append);
  open_ = true;
  known_ = true;
  ++openCount;
  return true;
}

std::size_t OsFile::Read(char* buffer, std::size_t size) {
  if (!file_.IsValid()) throw InOutError(codes::kInvalidHandle);
  DWORD got = 0;
  DWORD asked = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
  if (!sys::ReadFile(file_.Get(), buffer, asked, &got)) {
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    RaiseLastError(name_);
  }
  return got;
}

// Windows has no gathering write for files opened as these are: one write a run.
void OsFile::Write(const ByteRun* runs, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) Write(runs[k].data, runs[k].size);
}

// The open asks the system nothing a stamp would need.
bool OsFile::Stamp(FileStamp&) const noexcept { return false; }
bool OsFile::ChangesWillShow() const noexcept { return false; }

void OsFile::Unregister() noexcept {
  if (file_.IsValid()) --openCount;
  open_ = false;
}

// Every call of this file made in line: this is the call made for every line of a page.
[[gnu::flatten]] bool OsFile::AppendLineAgain(const char* data, std::size_t size) {
  if (open_ || !AppendAgain()) return false;
  try {
    Write(data, size);
  } catch (...) {
    CloseQuietly();
    throw;
  }
  Close();
  return true;
}

std::size_t OpenFileCount() { return openCount; }

// On Windows the new file takes the old one's place with ReplaceFileW, which gives it the
// old file's access rights, owner, attributes, creation time and other streams; a save
// made anew moves it to the name with MoveFileExW. The target is looked at first with an
// open that shares nothing: a name held open anywhere fails there with 32, a folder or a
// device with 5, before anything is written. Its attributes (hidden, system, ...) are
// also given to the new file when it is made, so that they hold where ReplaceFileW keeps
// none (Wine's) and when the new file has to be moved instead. Windows programs make no
// symbolic links.
void FileReplacement::Open(const std::string& name) {
  Abandon();
  if (name.empty()) throw InOutError(codes::kInvalidFilename, name);
  const std::wstring wideTarget = WideName(name);
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  FileHandle existing(sys::OpenHandle(wideTarget.c_str(), GENERIC_WRITE, 0, OPEN_EXISTING));
  replacing_ = existing.IsValid();
  if (!replacing_) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) RaiseLastError(name);
  } else {
    DWORD type = sys::GetFileType(existing.Get());
    DWORD code = type == FILE_TYPE_UNKNOWN ? ::GetLastError() : NO_ERROR;
    DWORD old = 0;
    if (code == NO_ERROR && type == FILE_TYPE_DISK && !sys::AttributesOf(existing.Get(), &old)) {
      code = ::GetLastError();
    }
    if (!existing.Close() && code == NO_ERROR) code = ::GetLastError();
    if (code != NO_ERROR) Raise(code, name);
    if (type != FILE_TYPE_DISK) throw InOutError(codes::kAccessDenied, name);
    constexpr DWORD kCarried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (old & kCarried) attributes = old & kCarried;
  }
  target_ = name;
  for (int tries = 0;; ++tries) {
    std::string temporary = TemporaryName(target_, "\\/:");
    std::wstring wide = WideName(temporary);
    FileHandle made(sys::OpenHandle(wide.c_str(), GENERIC_WRITE, 0, CREATE_NEW, attributes));
    if (made.IsValid()) {
      temporaryFile_ = std::move(made);
      temporary_ = std::move(temporary);
      return;
    }
    DWORD code = ::GetLastError();
    if ((code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) &&
        tries < kTemporaryNameTries) {
      continue;
    }
    if (code == ERROR_ACCESS_DENIED) {
      // The folder takes no new file; the settings may still be writable where they are.
      inPlace_.Open(target_, Access::CreateFresh);
      return;
    }
    Raise(code, target_);
  }
}

void FileReplacement::CommitTemporary() {
  auto fail = [this] {
    DWORD code = ::GetLastError();
    Abandon();
    Raise(code, target_);
  };
  // ReplaceFileW does not write through: the new contents reach the disk first.
  if (!sys::FlushFileBuffers(temporaryFile_.Get())) fail();
  if (!temporaryFile_.Close()) fail();
  const std::wstring from = WideName(temporary_);
  const std::wstring to = WideName(target_);
  if (!replacing_) {
    if (!sys::MoveFileOver(from.c_str(), to.c_str())) fail();
  } else {
    // The old file leaves its name for a backup name of ours beside it (the temporary
    // name and "~"), not for one the system picks: wherever the replace stops, the old
    // file is found, and put back or removed.
    const std::wstring backup = WideName(temporary_ + "~");
    if (!sys::PutInPlaceOf(to.c_str(), from.c_str(), backup.c_str())) {
      const DWORD code = ::GetLastError();
      // ERROR_UNABLE_TO_REMOVE_REPLACED, and any failure before the old file is touched,
      // leave both files under their own names: the old one stays, the new one goes.
      if (code != ERROR_UNABLE_TO_MOVE_REPLACEMENT && code != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
          code != ERROR_FILE_NOT_FOUND) {
        fail();
      }
      // The old file has left the name (moved to the backup name by the system, or removed
      // by another program) and the new one is still under the temporary name: it is moved
      // there. Should that fail too, the old file is put back where it is at the backup
      // name, and the save fails as one that never touched it; else the temporary file is
      // the only copy of the settings, and stays.
      if (!sys::MoveFileOver(from.c_str(), to.c_str())) {
        const DWORD moveCode = ::GetLastError();
        if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
            sys::MoveFileOver(backup.c_str(), to.c_str())) {
          Abandon();
        } else {
          temporary_.clear();
        }
        Raise(moveCode, target_);
      }
    }
    // The new file is in place; the old one, at the backup name, is no longer wanted. A
    // failed removal leaves it there, and the save stands.
    sys::RemoveFile(backup.c_str());
  }
  temporary_.clear();
}

void FileReplacement::Abandon() noexcept {
  temporaryFile_.Reset();
  // The temporary name passed WideName when the file was made.
  if (!temporary_.empty()) sys::RemoveFile(ToWide(CP_ACP, temporary_).c_str());
  temporary_.clear();
  inPlace_.CloseQuietly();
}

}  // namespace platform
