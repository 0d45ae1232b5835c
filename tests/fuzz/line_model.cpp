/*
 * Models line reading as one position moving through a string. The constructor cuts the text at
 * its first 0x1A, LineEnd finds the next break, TakeLine stops on that break and SkipToNextLine
 * passes it. The two settings readers are short sequences of these calls, while ParseInteger works
 * on its text alone. Bad input raises no error of its own: reading past the end gives empty lines
 * or 0x1A, and text that is no integer gives nullopt.
 */
#include "line_model.h"

#include <algorithm>
#include <cstdint>

namespace model {

// Without a 0x1A, find gives npos and substr keeps the whole input.
LineModel::LineModel(std::string_view fileBytes, bool lfEndsLines)
    : text_(fileBytes.substr(0, fileBytes.find('\x1A'))), lfEndsLines_(lfEndsLines) {}

std::size_t LineModel::LineEnd() const {
  // When pos_ is already on a break this returns pos_ itself, so a second TakeLine in a row yields
  // an empty line.
  std::size_t end = text_.find_first_of(lfEndsLines_ ? "\r\n" : "\r", pos_);
  return end == std::string::npos ? text_.size() : end;
}

std::string LineModel::TakeLine() {
  std::size_t end = LineEnd();
  std::string line = text_.substr(pos_, end - pos_);
  pos_ = end;
  return line;
}

void LineModel::SkipToNextLine() {
  pos_ = LineEnd();
  if (pos_ == text_.size()) return;
  if (text_[pos_++] == '\n') return;  // a lone LF: one break
  // The CR may be the last byte, hence the bounds check. In "a\r\r\nb" the first call passes one
  // CR and the second passes CR LF.
  if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
}

std::string LineModel::NextLine() {
  std::string line = TakeLine();
  SkipToNextLine();
  return line;
}

// text_ never holds 0x1A, so that value can only mean the end; pos_ then stays put.
char LineModel::TakeByte() { return AtFileEnd() ? '\x1A' : text_[pos_++]; }

bool LineModel::LfWithoutCr() const {
  return text_.find('\n') != std::string::npos && text_.find('\r') == std::string::npos;
}

WindowSettings ReadWindowSettings(std::string_view fileBytes) {
  LineModel file(fileBytes);
  WindowSettings settings;
  settings.templatesName = file.NextLine();
  settings.endText = file.TakeLine();
  return settings;
}

RunSettings ReadRunSettings(std::string_view fileBytes, bool lfEndsLines) {
  LineModel file(fileBytes, lfEndsLines);
  RunSettings settings;
  settings.templatesName = file.NextLine();
  std::string rest;  // line 2 onwards, as TakeByte yields it, ending in 0x1A
  for (char c; (c = file.TakeByte()) != '\x1A';) rest += c;
  rest += '\x1A';

  // Well-formed by decoding: the lead's length, continuation bytes 10xxxxxx, and a code
  // point that is neither overlong for that length, nor a surrogate, nor past U+10FFFF.
  auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // The size test must come before all_of, which would otherwise run past the end of rest. A stray
  // continuation byte has length 1 and fails here.
  bool whole = length > 1 && lead < 0xF8 && rest.size() >= length &&
               std::all_of(rest.begin() + 1, rest.begin() + std::ptrdiff_t(length),
                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
  if (whole) {
    // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82
    // AC goes 0x2, 0x82, 0x20AC.
    std::uint32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      point = (point << 6) | (static_cast<unsigned char>(rest[i]) & 0x3F);
    }
    // Indexed by length. C0 80 decodes to 0, below 0x80, so only C0 is returned.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    whole = point >= least[length] && point <= 0x10FFFF && !(point >= 0xD800 && point <= 0xDFFF);
  }
  settings.endChar = rest.substr(0, whole ? length : 1);
  return settings;
}

std::string SettingsFileBytes(std::string_view templatesName, std::string_view endText) {
  return std::string(templatesName) + "\r\n" + std::string(endText);
}

namespace {

bool AllOf(std::string_view digits, const char* alphabet) {
  // Refusing an empty view makes a bare "+", "$" or "0x" invalid.
  return !digits.empty() && digits.find_first_not_of(alphabet) == std::string_view::npos;
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
  std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(start);

  // Decimal: an optional sign and digits, in the signed 32-bit range.
  std::string_view unsignedPart = rest;
  bool negative = false;
  if (rest[0] == '+' || rest[0] == '-') {
    negative = rest[0] == '-';
    unsignedPart = rest.substr(1);
  }
  if (AllOf(unsignedPart, "0123456789")) {
    std::string_view digits = WithoutLeadingZeros(unsignedPart);
    // Ten digits at most keep magnitude well inside 64 bits. Zeros are dropped first, so
    // "000000000012" is still 12.
    if (digits.size() > 10) return std::nullopt;
    std::int64_t magnitude = 0;
    for (char c : digits) magnitude = magnitude * 10 + (c - '0');
    std::int64_t value = negative ? -magnitude : magnitude;
    // Checked after the sign is applied: -2147483648 passes, 2147483648 does not.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return std::int32_t(value);
  }

  // Hexadecimal: a prefix, then up to eight significant digits as a 32-bit pattern.
  std::string_view hex;
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    hex = rest.substr(2);
  } else if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
    hex = rest.substr(1);
  } else {
    return std::nullopt;
  }
  if (!AllOf(hex, "0123456789abcdefABCDEF")) return std::nullopt;
  std::string_view digits = WithoutLeadingZeros(hex);
  if (digits.size() > 8) return std::nullopt;
  std::uint32_t pattern = 0;
  for (char c : digits) {
    std::uint32_t digit = c <= '9' ? std::uint32_t(c - '0') : std::uint32_t((c | 0x20) - 'a' + 10);
    pattern = pattern * 16 + digit;
  }
  // The top bit becomes the sign, so "$FFFFFFFF" gives -1.
  return std::int32_t(pattern);
}

}  // namespace model
