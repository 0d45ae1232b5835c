// Standard input kept as a file: read to its end once, into a temporary file of its own,
// so that a run that reads its source again for every page builds each page from the
// same bytes, from a pipe as from a file, in as little memory as one buffer.
#pragma once

#include <string>

namespace platform {

class SpooledInput {
 public:
  // Copies standard input into a new file in the system's temporary folder ($TMPDIR or
  // /tmp on Linux, GetTempPath's on Windows), which nobody else can have made. Throws
  // InOutError: with no name and 6 when the process has no standard input, with the
  // temporary file's name when it cannot be made or written (a full disk); the file is
  // gone then.
  SpooledInput();
  // Removes the file.
  ~SpooledInput();
  SpooledInput(const SpooledInput&) = delete;
  SpooledInput& operator=(const SpooledInput&) = delete;

  // The file's name, as the file layer takes it.
  const std::string& Name() const noexcept { return name_; }

 private:
  std::string name_;
};

}  // namespace platform
