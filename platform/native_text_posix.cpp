#include <filesystem>

#include "platform/native_text.h"

namespace platform {

char PathDelimiter() { return '/'; }

int CharacterLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

std::string CurrentDirectory() { return std::filesystem::current_path().native(); }

}  // namespace platform
