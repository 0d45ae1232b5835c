/*
 * Turns text into a signed 32-bit number: after the leading spaces a prefix test picks the
 * hexadecimal or the decimal loop, and each loop checks its bound at every digit, before the value
 * can overflow. Every refusal throws one error quoting the whole text, spaces included.
 */
#include "platform/str_to_int.h"

#include "platform/errors.h"
#include "platform/native_text.h"

namespace platform {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int32_t StrToInt(const std::string& text) {
  auto invalid = [&] {
    // Appended in place: "'" + a temporary string makes GCC 12 warn of an overlapping copy.
    std::string message = "'";
    message += SystemTextToUtf8(text);
    message += "' is not a valid integer value";
    return ConvertError(message);
  };
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) throw invalid();

  std::size_t hexStart = std::string::npos;
  if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
    hexStart = i + 1;
  } else if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hexStart = i + 2;
  }

  if (hexStart != std::string::npos) {
    if (hexStart == text.size()) throw invalid();
    std::uint32_t value = 0;
    int significant = 0;
    for (std::size_t k = hexStart; k < text.size(); ++k) {
      int digit = HexDigit(text[k]);
      if (digit < 0) throw invalid();
      // Leading zeros do not count: "$00000000FF" has two significant digits and gives 255, while
      // "$100000000" has nine and is refused.
      if (significant > 0 || digit != 0) ++significant;
      if (significant > 8) throw invalid();
      value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
  }

  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) throw invalid();
  // Magnitude up to 2^31, the most negative value's.
  const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') throw invalid();
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so value stays far inside 64 bits: "2147483648" is refused at its
    // last digit, "-2147483648" passes.
    if (value > limit) throw invalid();
  }
  // Negated in 64 bits, because the magnitude 2147483648 does not fit a positive int32_t.
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                  : static_cast<std::int32_t>(value);
}

}  // namespace platform
