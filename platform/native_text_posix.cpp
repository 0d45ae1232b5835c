/*
 * Answers for a system whose text is UTF-8: names and text pass through unconverted, and the work
 * left is shaping characters by their lead byte and wording the system's failures.
 */
#include <filesystem>
#include <system_error>

#include "platform/native_text.h"

namespace platform {

char PathDelimiter() { return '/'; }

CharacterShape CharacterOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) return {3, 0x80, 0xBF};
  // ED A0 80 would spell U+D800, the first surrogate, so the second byte stops at 9F.
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  // One byte has no second, so the range 0..0 carries no meaning here.
  return {1, 0, 0};
}

std::optional<std::string> CurrentDirectory(std::string& whyNot) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (!error) return folder.native();
  // Set only on failure; after a success whyNot keeps what it held.
  whyNot = error == std::errc::no_such_file_or_directory
               ? "The start-up folder no longer exists"
               : "The start-up folder cannot be named (" + error.message() + ")";
  return std::nullopt;
}

std::string SystemTextToUtf8(const std::string& text) { return text; }

std::string SystemErrorText(int systemError) {
  if (systemError == 0) return {};
  std::string words = std::generic_category().message(systemError);
  // glibc's words for a number it does not know.
  return words.rfind("Unknown error", 0) == 0 ? std::string() : words;
}

}  // namespace platform
