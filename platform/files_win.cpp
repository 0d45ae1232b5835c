// The file layer over Win32. The system itself gives the sharing rule: every open
// shares reading only (FILE_SHARE_READ for a reader, no sharing at all for a writer),
// so a second open the rule refuses fails with ERROR_SHARING_VIOLATION (32) before any
// byte of the file changes, against other processes too. Codes are GetLastError's
// values as they come; they are the codes the program's messages were written for.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/syscalls_win.h"
#include "platform/temporary_name.h"
#include "platform/wide_text_win.h"

namespace platform {
namespace {

// Files open through the layer, for OpenFileCount.
std::atomic<std::size_t> openCount{0};

[[noreturn]] void RaiseLastError() { throw InOutError(static_cast<int>(::GetLastError())); }

// Handles are kept in the int of files.h: Windows handles carry 32 significant bits,
// and sign-extending them back gives the same handle.
int Stored(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }
HANDLE Handle(int stored) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(stored)); }

// The most one ReadFile or WriteFile is asked to move.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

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
  // The bytes are in the ANSI code page, as the program's stored names and settings are.
  std::wstring wide = ToWide(CP_ACP, name);

  // Create-or-truncate opens without truncating: the name may turn out to be a device,
  // which is refused, and its bytes must not change then.
  DWORD rights = writing_ ? GENERIC_WRITE : GENERIC_READ;
  DWORD share = writing_ ? 0 : FILE_SHARE_READ;
  DWORD disposition = access == Access::CreateFresh ? OPEN_ALWAYS : OPEN_EXISTING;
  HANDLE handle = sys::CreateFile(wide.c_str(), rights, share, disposition);
  if (handle == INVALID_HANDLE_VALUE) RaiseLastError();

  DWORD code = NO_ERROR;
  DWORD type = sys::GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
    code = ::GetLastError();
  } else if (type != FILE_TYPE_DISK) {
    // A console, a device or a pipe: not a file the program reads or writes.
    code = ERROR_ACCESS_DENIED;
  } else if (access == Access::CreateFresh && !sys::SetEndOfFile(handle)) {
    code = ::GetLastError();
  } else if (access == Access::Append && !sys::SeekToEnd(handle)) {
    code = ::GetLastError();
  }
  if (code != NO_ERROR) {
    sys::CloseHandle(handle);
    throw InOutError(static_cast<int>(code));
  }
  fd_ = Stored(handle);
  open_ = true;
  ++openCount;
}

std::size_t OsFile::Read(char* buffer, std::size_t size) {
  if (fd_ == -1) throw InOutError(codes::kInvalidHandle);
  DWORD got = 0;
  DWORD asked = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
  if (!sys::ReadFile(Handle(fd_), buffer, asked, &got)) {
    if (::GetLastError() == ERROR_BROKEN_PIPE) return 0;
    RaiseLastError();
  }
  return got;
}

void OsFile::Write(const char* data, std::size_t size) {
  if (fd_ == -1) throw InOutError(codes::kInvalidHandle);
  while (size > 0) {
    DWORD put = 0;
    DWORD asked = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
    if (!sys::WriteFile(Handle(fd_), data, asked, &put)) RaiseLastError();
    if (put == 0) throw InOutError(codes::kDiskFull);
    data += put;
    size -= put;
  }
}

void OsFile::Release() noexcept {
  if (fd_ != -1) --openCount;
  open_ = false;
  fd_ = -1;
}

void OsFile::Close() {
  if (!open_) return;
  int stored = fd_;
  Release();
  if (stored != -1 && !sys::CloseHandle(Handle(stored))) RaiseLastError();
}

void OsFile::CloseQuietly() noexcept {
  if (!open_) return;
  int stored = fd_;
  Release();
  if (stored != -1) sys::CloseHandle(Handle(stored));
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
FileReplacement::~FileReplacement() { Abandon(); }

void FileReplacement::Open(const std::string& name) {
  Abandon();
  if (name.empty() || name.find('\0') != std::string::npos) {
    throw InOutError(codes::kInvalidFilename);
  }
  const std::wstring wideTarget = ToWide(CP_ACP, name);
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  HANDLE existing = sys::CreateFile(wideTarget.c_str(), GENERIC_WRITE, 0, OPEN_EXISTING);
  if (existing == INVALID_HANDLE_VALUE) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) RaiseLastError();
  } else {
    DWORD type = sys::GetFileType(existing);
    DWORD code = type == FILE_TYPE_UNKNOWN ? ::GetLastError() : NO_ERROR;
    DWORD old = 0;
    if (code == NO_ERROR && type == FILE_TYPE_DISK && !sys::GetFileAttributes(existing, &old)) {
      code = ::GetLastError();
    }
    if (!sys::CloseHandle(existing) && code == NO_ERROR) code = ::GetLastError();
    if (code != NO_ERROR) throw InOutError(static_cast<int>(code));
    if (type != FILE_TYPE_DISK) throw InOutError(codes::kAccessDenied);
    constexpr DWORD kCarried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (old & kCarried) attributes = old & kCarried;
  }
  replacing_ = existing != INVALID_HANDLE_VALUE;
  target_ = name;
  for (int tries = 0;; ++tries) {
    std::string temporary = TemporaryName(target_, "\\/:");
    std::wstring wide = ToWide(CP_ACP, temporary);
    HANDLE handle = sys::CreateFile(wide.c_str(), GENERIC_WRITE, 0, CREATE_NEW, attributes);
    if (handle != INVALID_HANDLE_VALUE) {
      fd_ = Stored(handle);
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
    throw InOutError(static_cast<int>(code));
  }
}

void FileReplacement::Write(const char* data, std::size_t size) {
  if (inPlace_.IsOpen()) {
    inPlace_.Write(data, size);
    return;
  }
  if (fd_ == -1) throw InOutError(codes::kFileNotOpen);
  while (size > 0) {
    DWORD put = 0;
    DWORD asked = static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
    if (!sys::WriteFile(Handle(fd_), data, asked, &put)) {
      DWORD code = ::GetLastError();
      Abandon();
      throw InOutError(static_cast<int>(code));
    }
    if (put == 0) {
      Abandon();
      throw InOutError(codes::kDiskFull);
    }
    data += put;
    size -= put;
  }
}

void FileReplacement::Commit() {
  if (inPlace_.IsOpen()) {
    inPlace_.Close();
    return;
  }
  if (fd_ == -1) throw InOutError(codes::kFileNotOpen);
  auto fail = [this] {
    DWORD code = ::GetLastError();
    Abandon();
    throw InOutError(static_cast<int>(code));
  };
  // ReplaceFileW does not write through: the new contents reach the disk first.
  if (!sys::FlushFileBuffers(Handle(fd_))) fail();
  HANDLE handle = Handle(fd_);
  fd_ = -1;
  if (!sys::CloseHandle(handle)) fail();
  const std::wstring from = ToWide(CP_ACP, temporary_);
  const std::wstring to = ToWide(CP_ACP, target_);
  if (!replacing_) {
    if (!sys::MoveFileOver(from.c_str(), to.c_str())) fail();
  } else if (!sys::ReplaceFile(to.c_str(), from.c_str())) {
    DWORD code = ::GetLastError();
    // ERROR_UNABLE_TO_REMOVE_REPLACED, and any failure before the old file is touched,
    // leave both files under their own names: the old one stays, the new one goes.
    if (code != ERROR_UNABLE_TO_MOVE_REPLACEMENT && code != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
        code != ERROR_FILE_NOT_FOUND) {
      fail();
    }
    // The old file has left the name (removed, moved aside by the system, or by another
    // program) and the new one is still under the temporary name: it is moved there. Should
    // that fail too, the temporary file is the only copy of the settings, and stays.
    if (!sys::MoveFileOver(from.c_str(), to.c_str())) {
      code = ::GetLastError();
      temporary_.clear();
      throw InOutError(static_cast<int>(code));
    }
  }
  temporary_.clear();
}

void FileReplacement::Abandon() noexcept {
  if (fd_ != -1) sys::CloseHandle(Handle(fd_));
  fd_ = -1;
  if (!temporary_.empty()) sys::DeleteFile(ToWide(CP_ACP, temporary_).c_str());
  temporary_.clear();
  inPlace_.CloseQuietly();
}

}  // namespace platform
