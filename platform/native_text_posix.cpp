#include <locale.h>
#include <string.h>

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

std::string UserSystemErrorText(int systemError) {
  if (systemError == 0) return {};
  // Made once, and never freed: strerror_l reads it from any thread.
  static const locale_t user = [] {
    locale_t made = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    return made != static_cast<locale_t>(nullptr)
               ? made
               : ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  if (user == static_cast<locale_t>(nullptr)) return SystemErrorText(systemError);
  const std::string words = ::strerror_l(systemError, user);
  // glibc's words for a number it does not know, in English or translated.
  const std::string unknown = ::strerror_l(-1, user);
  const std::string unknownLead = unknown.substr(0, unknown.find_first_of("-0123456789"));
  return words.rfind(unknownLead, 0) == 0 ? std::string() : words;
}

}  // namespace platform
