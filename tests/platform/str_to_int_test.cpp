// The conversion of the line-number field's text.
#include "platform/str_to_int.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/native_text.h"

namespace {

TEST(StrToInt, AcceptsDecimalAndHexadecimalForms) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"1", 1},
      {"0", 0},
      {"007", 7},
      {"+12", 12},
      {"-12", -12},
      {"   42", 42},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"0000000000000000000005", 5},
      {"$1F", 31},
      {"x1f", 31},
      {"X10", 16},
      {"0x10", 16},
      {"0XaB", 171},
      {"  $7FFFFFFF", 2147483647},
      {"$80000000", -2147483647 - 1},
      {"$FFFFFFFF", -1},
      {"$000000001", 1},  // leading zeros are not significant
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::StrToInt(c.text), c.value) << "text \"" << c.text << "\"";
  }
}

// The text is quoted as UTF-8, the messages' encoding: the bytes as they are on Linux, read
// in the ANSI code page on Windows.
TEST(StrToInt, RefusesEverythingElseQuotingTheText) {
  const char* cases[] = {
      "",    " ",    "12 ",   "1 2",        "\t1",          "+",           "-",
      "--1", "+-1",  "1.5",   "1e3",        "2147483648",   "-2147483649", "99999999999999999999",
      "$",   "0x",   "x",     "$123456789", "-$10",         "+0x10",       "$-1",
      "$ 1", "0x1G", "12abc", "١",          "\xEF\xBC\x91",  // a full-width digit is not a digit
  };
  // Past 2^64: a magnitude judged only after its last digit would wrap round to 1, 0, -1.
  const char* wrapping[] = {"18446744073709551617", "18446744073709551616",
                            "-18446744073709551617"};
  std::vector<const char*> texts(std::begin(cases), std::end(cases));
  texts.insert(texts.end(), std::begin(wrapping), std::end(wrapping));
  for (const char* text : texts) {
    try {
      platform::StrToInt(text);
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const platform::ConvertError& error) {
      EXPECT_EQ(std::string(error.what()),
                "'" + platform::SystemTextToUtf8(text) + "' is not a valid integer value")
          << "text \"" << text << "\"";
    }
  }
}

}  // namespace
