#include <locale.h>
#include <string.h>

#include <filesystem>
#include <system_error>

#include "platform/native_text.h"

namespace platform {

char PathDelimiter() { return '/'; }

CharacterShape CharacterOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {1, 0, 0};
}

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
