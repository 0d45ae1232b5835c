/*
 * Builds a sibling name by splitting target after its last delimiter.
 */
#include "platform/temporary_name.h"

#include <random>

namespace platform {

std::string TemporaryName(const std::string& target, std::string_view delimiters) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::random_device device;
  // Both bounds are inclusive and sizeof counts the terminating zero: 63 - 2 = 61, the index of
  // '9'.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
  const std::string::size_type cut = target.find_last_of(delimiters);
  // With "/", "a/b.ini" becomes "a/.b.ini" here.
  std::string name = cut == std::string::npos
                         ? "." + target
                         : target.substr(0, cut + 1) + "." + target.substr(cut + 1);
  name += '.';
  for (int k = 0; k < 12; ++k) name += kLetters[pick(device)];
  return name;
}

}  // namespace platform
