// The words a person is given for a failure: the error box's second line, the command
// line's reason, and names with control characters shown escaped.
#include "platform/failure_words.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "platform/native_text.h"

namespace {

using platform::InOutError;
namespace codes = platform::codes;

TEST(FailureWords, ControlCharactersAreShownEscaped) {
  const struct {
    std::string text;
    const char* shown;
  } cases[] = {
      {"links.kvz", "links.kvz"},    {"t_lf.kvz\n#\n", "t_lf.kvz\\n#\\n"},
      {"a\r\nb\tc", "a\\r\\nb\\tc"}, {std::string("a\x01\x1F\x7F", 4), "a\\x01\\x1F\\x7F"},
      {"стр 1.html", "стр 1.html"},  {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Escaped(c.text), c.shown) << c.shown;
}

// The box's second line for each kind of failure: the program's own words for its own
// codes, the system's (in the user's language) for the rest, nothing for an error that
// names no file and has no words.
TEST(FailureWords, TheDetailLineNamesTheFileAndSaysWhy) {
  // The system's words for "no such file" (2 on both systems), without the full stop
  // Windows ends them in.
  std::string noSuchFile = platform::UserSystemErrorText(2);
  while (!noSuchFile.empty() && noSuchFile.back() == '.') noSuchFile.pop_back();
  ASSERT_FALSE(noSuchFile.empty());
  const struct {
    const char* what;
    InOutError error;
    std::string line;
  } cases[] = {
      {"another run", InOutError(codes::kLockViolation, "out1.html"),
       "Файл «out1.html»: Другой запуск программы сейчас пишет эту страницу."},
      {"open elsewhere", InOutError(codes::kSharingViolation, "p1.html", 32),
       "Файл «p1.html»: Файл открыт другой программой, или это исходный файл либо файл "
       "шаблонов этого же запуска."},
      {"no standard input", InOutError(codes::kInvalidHandle),
       "Пустое имя означает стандартный ввод, а его у программы нет."},
      {"a folder", InOutError(codes::kAccessDenied, "folder"),
       "Файл «folder»: Это не обычный файл: папка, устройство или канал."},
      {"not open for input", InOutError(codes::kNotOpenForInput, "x"),
       "Файл «x»: Файл не открыт для чтения."},
      {"the system's words", InOutError(codes::kFileNotFound, "none.html", 2),
       "Файл «none.html»: " + noSuchFile + "."},
      {"control characters", InOutError(codes::kFileNotFound, "a\nb", 2),
       "Файл «a\\nb»: " + noSuchFile + "."},
      {"the first start",
       InOutError(codes::kFileNotFound,
                  std::string("dir") + platform::PathDelimiter() + "setup.ini", 2),
       std::string("Файл настроек «dir") + platform::PathDelimiter() +
           "setup.ini» не найден; его создаёт «&Опции» → «&Настройка» → «Сохранить»."},
      {"the settings file found, and refused",
       InOutError(codes::kAccessDenied,
                  std::string("dir") + platform::PathDelimiter() + "setup.ini"),
       std::string("Файл «dir") + platform::PathDelimiter() +
           "setup.ini»: Это не обычный файл: папка, устройство или канал."},
      {"the settings file named bare", InOutError(codes::kFileNotFound, "setup.ini", 2),
       "Файл настроек «setup.ini» не найден; его создаёт «&Опции» → «&Настройка» → «Сохранить»."},
      {"a name that only ends as the settings file's",
       InOutError(codes::kFileNotFound, "mysetup.ini", 2),
       "Файл «mysetup.ini»: " + noSuchFile + "."},
      {"a file, and no words for its failure", InOutError(codes::kReadOnlyFileSystem, "x"),
       "Файл «x»: Сбой ввода-вывода."},
      {"no words at all", InOutError(codes::kFileNotFound), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DetailLine(c.error), c.line) << c.what;
  EXPECT_EQ(platform::DetailLine(platform::ConvertError("'x' is not a valid integer value")), "");
  EXPECT_EQ(platform::DetailLine(std::bad_alloc()), "");
}

TEST(FailureWords, TheCommandLineReasonIsEnglish) {
  EXPECT_EQ(platform::EnglishReason(InOutError(codes::kLockViolation, "p")),
            "another run is writing this page");
  EXPECT_EQ(platform::EnglishReason(InOutError(codes::kSharingViolation, "p", 32)),
            "the file is in use by another program or by this run");
  EXPECT_EQ(platform::EnglishReason(InOutError(codes::kInvalidHandle)), "no standard input");
  EXPECT_EQ(platform::EnglishReason(InOutError(1005)), "");
}

}  // namespace
