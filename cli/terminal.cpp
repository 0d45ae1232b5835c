/*
 * Formats a printf-style call into one string and passes it to the platform's Write, so both
 * streams get the same handling.
 */
#include "cli/terminal.h"

#include <cstdarg>
#include <vector>

namespace cli {
namespace {

bool PrintTo(std::FILE* stream, const char* format, std::va_list arguments) {
  std::va_list again;
  // Measuring consumes arguments, so the second pass needs its own copy.
  va_copy(again, arguments);
  const int size = std::vsnprintf(nullptr, 0, format, arguments);
  if (size < 0) {
    va_end(again);
    return false;
  }
  // One extra byte for vsnprintf's terminator: "abc" measures 3, needs 4, and 3 are written.
  std::vector<char> text(static_cast<std::size_t>(size) + 1);
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  return Write(stream, std::string(text.data(), static_cast<std::size_t>(size)));
}

}  // namespace

bool Out(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const bool written = PrintTo(stdout, format, arguments);
  va_end(arguments);
  return written;
}

bool Err(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const bool written = PrintTo(stderr, format, arguments);
  va_end(arguments);
  return written;
}

}  // namespace cli
