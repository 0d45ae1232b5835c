// The part of the file layer that no system changes.
#include "platform/files.h"

#include "platform/errors.h"
#include "platform/files_internal.h"

namespace platform {

void OsFile::Write(const char* data, std::size_t size) {
  // Raised without a file name, so DetailLine shows the reason alone.
  if (!file_.IsValid()) throw InOutError(codes::kInvalidHandle);
  internal::WriteAll(file_.Get(), data, size, name_);
}

void OsFile::Close() {
  if (!open_) return;
  // Done before the close, so that a failed close, which raises, still leaves the file
  // unregistered.
  Unregister();
  if (!file_.Close()) RaiseLastError(name_);
}

FileReplacement::~FileReplacement() { Abandon(); }

void FileReplacement::Write(const char* data, std::size_t size) {
  if (inPlace_.IsOpen()) {
    inPlace_.Write(data, size);
    return;
  }
  if (!temporaryFile_.IsValid()) throw InOutError(codes::kFileNotOpen);
  try {
    // Errors carry the target's name, not the temporary file's.
    internal::WriteAll(temporaryFile_.Get(), data, size, target_);
  } catch (...) {
    // Partial contents can never be committed, so the replacement is given up before the same
    // error goes on to the caller.
    Abandon();
    throw;
  }
}

void FileReplacement::Commit() {
  if (inPlace_.IsOpen()) {
    inPlace_.Close();
    return;
  }
  if (!temporaryFile_.IsValid()) throw InOutError(codes::kFileNotOpen);
  CommitTemporary();
}

}  // namespace platform
