#include <filesystem>
#include <system_error>

#include "platform/native_text.h"

namespace platform {

char PathDelimiter() { return '/'; }

CharacterShape CharacterOf(unsigned char lead) { return Utf8CharacterOf(lead); }

std::optional<std::string> CurrentDirectory(std::string& whyNot) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (!error) return folder.native();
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
