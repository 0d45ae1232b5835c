/*
 * Turns failure codes and exceptions into the wording users see: a code becomes the message when
 * InOutError is constructed, while the closing period is added only for box text.
 */
#include "platform/errors.h"

#include <new>
#include <utility>

namespace platform {

InOutError::InOutError(int code, std::string fileName, int systemError)
    : Error(MessageForCode(code)),
      code_(code),
      fileName_(std::move(fileName)),
      systemError_(systemError) {}

std::string MessageForCode(int code) {
  switch (code) {
    case codes::kFileNotFound:
      return "File not found";
    case codes::kInvalidFilename:
      return "Invalid filename";
    case codes::kTooManyOpenFiles:
      return "Too many open files";
    case codes::kAccessDenied:
      return "File access denied";
    case codes::kReadBeyondEnd:
      return "Read beyond end of file";
    case codes::kDiskFullOnWrite:
      return "Disk full";
    case codes::kInvalidNumericInput:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

std::string BoxText(std::string_view message) {
  std::string text(message);
  // Compared unsigned, a UTF-8 tail byte such as 0xA9 (169) sorts after '.' (46); as a negative
  // char it would get no period.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text += '.';
  }
  return text;
}

std::string ErrorBoxText(const std::exception& error) {
  // The standard leaves bad_alloc's what() to the implementation, so the wording is fixed here.
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return BoxText("Out of memory");
  return BoxText(error.what());
}

}  // namespace platform
