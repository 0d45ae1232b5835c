#include <windows.h>

#include <vector>

#include "platform/files_internal_win.h"
#include "platform/spooled_input.h"
#include "platform/temporary_name.h"

namespace platform {
namespace {

// A new file under an unused name in the temporary folder, open for writing.
HANDLE CreateTemporary(std::string& name) {
  char folder[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathA(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) RaiseLastError("%TEMP%");
  const std::string base = std::string(folder, length) + "tamblet-run-input";
  for (int tries = 0;; ++tries) {
    name = TemporaryName(base, "\\/:");
    HANDLE file = ::CreateFileW(WideName(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_EXISTS || tries + 1 == kTemporaryNameTries) Raise(code, name);
  }
}

}  // namespace

SpooledInput::SpooledInput() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) Raise(ERROR_INVALID_HANDLE, {});
  HANDLE file = CreateTemporary(name_);
  try {
    std::vector<char> buffer(1 << 16);
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(input, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
        DWORD code = ::GetLastError();
        // The writing end of a pipe closed: the end of the input.
        if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;
        // A standard handle that is no stream at all (closed before the start).
        if (code == ERROR_INVALID_FUNCTION) code = ERROR_INVALID_HANDLE;
        Raise(code, {});
      }
      if (got == 0) break;
      DWORD put = 0;
      if (!::WriteFile(file, buffer.data(), got, &put, nullptr)) RaiseLastError(name_);
      if (put != got) Raise(ERROR_DISK_FULL, name_);
    }
    const HANDLE written = file;
    file = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(written)) RaiseLastError(name_);
  } catch (...) {
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    ::DeleteFileW(WideName(name_).c_str());
    throw;
  }
}

SpooledInput::~SpooledInput() {
  try {
    ::DeleteFileW(WideName(name_).c_str());
  } catch (...) {
    // A name WideName refused was never made.
  }
}

}  // namespace platform
