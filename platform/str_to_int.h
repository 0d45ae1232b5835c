// The conversion of the line-number field's text to a number.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Leading spaces are skipped; then either an optional "+" or "-" and decimal digits
// whose value lies in the signed 32-bit range, or a hexadecimal prefix ("$", "x", "X",
// "0x", "0X") and hexadecimal digits of either case, at most eight significant ones,
// taken as a 32-bit pattern ("$FFFFFFFF" is -1). No sign before a hexadecimal prefix,
// nothing after the digits. Anything else throws platform::ConvertError with the
// message "'TEXT' is not a valid integer value", TEXT as UTF-8 (SystemTextToUtf8: the
// bytes unchanged on Linux).
std::int32_t StrToInt(const std::string& text);

}  // namespace platform
